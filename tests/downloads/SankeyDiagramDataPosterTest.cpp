// The screen-flow analytics poster against the engine's fake HTTP service.
#include "Analysis/SankeyDiagramDataPoster.h"
#include "DownloadsTestSupport.h"
#include "Tools/SaveData.h"
#include "base/Log.h"
#include "net/HostManager.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

namespace downloadstest {
namespace {

const char kBase[] = "http://127.0.0.1:9/";
const char kUserId[] = "12345";
const char kPassword[] = "hK3vQ9wLm2Tz";
const char kInitUrl[] = "http://127.0.0.1:9/sankey_diagram/post_init.php";
const char kDataUrl[] = "http://127.0.0.1:9/sankey_diagram/post_data.php";

class PosterTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        vantor::HttpClient::destroyInstance();
        http = vantor::FakeHttpBackend::install();
        HostManager::getInstance()->setHostName(kBase);
        SaveData::saveString("user_master_id", kUserId);
        SaveData::saveString("password", kPassword);
        QelConsoleUtil::setVisibleLog(true);
    }
    void TearDown() override {
        SankeyDiagramDataPoster::resetInstance();
        vantor::HttpClient::destroyInstance();
        HostManager::resetInstance();
        DownloadsTest::TearDown();
    }

    /// Runs frames of 0.1 s for seconds (the replies answered so far arrive in the first).
    void advance(float seconds) { director()->advance(seconds, 0.1f); }
    /// Answers call index and lets the reply arrive.
    void reply(size_t index, const std::string& body) {
        ASSERT_TRUE(http->succeed(index, body));
        director()->mainLoop(0.f);
    }
    /// Makes the poster and answers its init request with a flow id.
    SankeyDiagramDataPoster* started(const std::string& flowId = "77") {
        SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
        EXPECT_EQ(http->count(), 1u);
        reply(0, R"({"error_message": "", "sankey_diagram_user_flow_id": ")" + flowId + R"(", "post_stop_flg": false})");
        return poster;
    }
    std::string nodeBody(int node) const {
        return std::string("user_master_id=") + kUserId + "&sankey_diagram_user_flow_id=77&sankey_diagram_node_id=" +
               std::to_string(node);
    }

    vantor::LogCapture log;
    vantor::FakeHttpBackend* http = nullptr;
};

TEST_F(PosterTest, InitRequestCarriesTheIdTheCredentialAndNoSuffix) {
    SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
    EXPECT_EQ(SankeyDiagramDataPoster::getInstance(), poster);
    ASSERT_EQ(http->count(), 1u);
    const auto& call = http->call(0);
    EXPECT_EQ(call.url, kInitUrl);
    EXPECT_EQ(call.method, vantor::HttpRequest::Type::POST);
    EXPECT_EQ(call.body, "user_master_id=12345");
    EXPECT_EQ(call.connectTimeout, 4);
    EXPECT_EQ(call.readTimeout, 6);
    EXPECT_EQ(call.headers, std::vector<std::string>{"Authorization: Basic MTIzNDU6aEszdlE5d0xtMlR6"});
    EXPECT_TRUE(poster->isSending());
    EXPECT_TRUE(log.contains("SankeyDiagramDataPoster::init()"));

    reply(0, R"({"error_message": "", "sankey_diagram_user_flow_id": "77"})");
    EXPECT_EQ(poster->getFlowId(), "77");
    EXPECT_FALSE(poster->isStopped());
    EXPECT_FALSE(poster->isSending());
    EXPECT_FALSE(log.contains(kPassword));
}

TEST_F(PosterTest, OneIdPerSecondInOrderEachAfterTheReplyBefore) {
    SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
    // Queued while the init request is out: they wait for its reply.
    poster->postData(4);
    poster->postData(5);
    poster->postData(6);
    EXPECT_EQ(http->count(), 1u);  // nothing goes out from inside postData
    advance(1.0f);
    EXPECT_EQ(http->count(), 1u);
    reply(0, R"({"error_message": "", "sankey_diagram_user_flow_id": "77", "post_stop_flg": false})");

    advance(0.9f);  // the tick comes once a second
    EXPECT_EQ(http->count(), 1u);
    advance(0.2f);
    ASSERT_EQ(http->count(), 2u);
    EXPECT_EQ(http->call(1).url, kDataUrl);
    EXPECT_EQ(http->call(1).body, nodeBody(4));
    EXPECT_EQ(http->call(1).headers, std::vector<std::string>{"Authorization: Basic MTIzNDU6aEszdlE5d0xtMlR6"});

    advance(2.0f);  // no reply yet: nothing more goes out
    EXPECT_EQ(http->count(), 2u);
    reply(1, R"({"error_message": "", "post_stop_flg": false})");
    advance(1.0f);
    ASSERT_EQ(http->count(), 3u);
    EXPECT_EQ(http->call(2).body, nodeBody(5));
    reply(2, R"({"error_message": ""})");  // no stop flag: keeps running
    advance(1.0f);
    ASSERT_EQ(http->count(), 4u);
    EXPECT_EQ(http->call(3).body, nodeBody(6));
    reply(3, "{}");
    advance(3.0f);
    EXPECT_EQ(http->count(), 4u);
    EXPECT_FALSE(poster->isStopped());
}

TEST_F(PosterTest, StopsForGoodOnStopFlagErrorMessageOrFailure) {
    struct Case {
        const char* name;
        bool atInit;  // the stopping reply answers the init request, else the first post
        bool fails;   // a failed transfer instead of a reply
        std::string body;
        const char* logLine;
    };
    const Case cases[] = {
        {"stop flag at init", true, false, R"({"error_message": "", "sankey_diagram_user_flow_id": "77", "post_stop_flg": true})", nullptr},
        {"error at init", true, false, R"({"error_message": "refused", "sankey_diagram_user_flow_id": "77"})",
         "error_message:refused"},
        {"failed init", true, true, "", "通信失敗"},
        {"stop flag on a post", false, false, R"({"error_message": "", "post_stop_flg": true})", nullptr},
        {"error on a post", false, false, R"({"error_message": "unknown node"})", "error_message:unknown node"},
        {"failed post", false, true, "", "通信失敗"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SankeyDiagramDataPoster::resetInstance();
        vantor::HttpClient::destroyInstance();
        http = vantor::FakeHttpBackend::install();
        log.clear();

        SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
        size_t stopping = 0;
        if (!c.atInit) {
            reply(0, R"({"error_message": "", "sankey_diagram_user_flow_id": "77"})");
            poster->postData(1);
            advance(1.0f);
            ASSERT_EQ(http->count(), 2u);
            stopping = 1;
        }
        if (c.fails) {
            ASSERT_TRUE(http->fail(stopping));
            director()->mainLoop(0.f);
        } else {
            reply(stopping, c.body);
        }
        EXPECT_TRUE(poster->isStopped());
        if (c.logLine) {
            EXPECT_TRUE(log.contains(c.logLine));
        }

        const size_t sent = http->count();
        poster->postData(2);
        poster->postData(3);
        advance(1.0f);  // this tick removes itself (and drops the id it takes)
        EXPECT_EQ(director()->getScheduler()->timersOf(poster).size(), 0u);
        poster->postData(4);
        advance(5.0f);
        EXPECT_EQ(http->count(), sent);  // nothing more is ever posted
        EXPECT_GE(poster->getQueuedCount(), 2u);
    }
}

TEST_F(PosterTest, NoStoredUserIdNeverSends) {
    SaveData::deleteValueForKey("user_master_id");
    SankeyDiagramDataPoster* poster = SankeyDiagramDataPoster::getInstance();
    EXPECT_TRUE(poster->isStopped());
    EXPECT_TRUE(log.contains("error: user_master_idが空の時点で呼ばれた。 信ぴょう性のないデータなので送信を停止する。"));
    poster->postData(12);
    advance(3.0f);
    EXPECT_EQ(http->count(), 0u);
    EXPECT_EQ(director()->getScheduler()->timersOf(poster).size(), 0u);
}

TEST_F(PosterTest, SecondInitAfterAFlowIdStops) {
    SankeyDiagramDataPoster* poster = started();
    poster->postInit();
    EXPECT_TRUE(log.contains("実行済み(想定外です)"));
    EXPECT_TRUE(poster->isStopped());
    EXPECT_EQ(http->count(), 1u);
}

TEST_F(PosterTest, TickRunsWhateverSceneIsShown) {
    SankeyDiagramDataPoster* poster = started();
    director()->runWithScene(vantor::Scene::create());
    poster->postData(13);
    advance(1.0f);
    director()->replaceScene(vantor::Scene::create());
    poster->postData(14);
    ASSERT_EQ(http->count(), 2u);
    reply(1, "{}");
    advance(1.0f);
    ASSERT_EQ(http->count(), 3u);
    EXPECT_EQ(http->call(2).body, nodeBody(14));
}

} // namespace
} // namespace downloadstest
