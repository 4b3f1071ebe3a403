// The resource download scene's run on the manual clock: the list request, the check,
// the gauge and its estimate, the archive step and the completion. The list request is
// answered by the engine's fake HTTP service; the files come from a loopback server
// whose routes the tests hold and release to set the progress the ticks see.
#include <climits>
#include <filesystem>

#include "2d/Label.h"
#include "DownloadSceneDriver.h"
#include "DownloadsTestSupport.h"
#include "RawFileServer.h"
#include "2d/Layer.h"
#include "base/Log.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

namespace downloadstest {
namespace {

namespace fs = std::filesystem;

// The list request is answered by the fake HTTP service, so nothing has to listen at this address.
// The trailing slash matters: the request path "download/dl_list.php" is joined straight onto it
// in the expected URLs.
const char kBase[] = "http://127.0.0.1:9/";
// Frames of a quarter second: every sum of them is exact, so the ticks' elapsed time is.
const float kFrame = 0.25f;

// Two kinds of time meet in this fixture. The scene's ticks move only when a test advances the
// director, while the check and the fetch run on real worker threads. A test therefore waits for
// the shared counters to reach a value first and advances the clock afterwards; the other way
// round, a tick could still read the old number.
class DownloadSceneTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        useShippedAssets();
        // The client and HttpConnect are cleared before the fake service goes in, so no request
        // state from an earlier test reaches this one. The host name must be set before a run
        // starts, because the list URL is built on it.
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        http = vantor::FakeHttpBackend::install();
        HostManager::getInstance()->setHostName(kBase);
        QelConsoleUtil::setVisibleLog(true);
        runTitleStandIn();
        // Status 1 gives a visible, frameless scene by default. FramesFollowTheTutorialStatus
        // overrides it to reach the hidden, framed case.
        SaveData::saveInt("tutorialStatus", 1);
    }
    void TearDown() override {
        // No worker may outlive the test's folder and server.
        files.releaseAll();
        // The held routes are released first, since a worker waiting on one would keep its share
        // of the counters and this wait could not succeed. A test that never started a run passes
        // at once: its weak pointer is empty and counts 0.
        EXPECT_TRUE(waitUntil([&] { return driver.workersIdle(); }));
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        HostManager::resetInstance();
        DownloadsTest::TearDown();
    }

    void advance(float seconds) { director()->advance(seconds, kFrame); }
    /// Starts a run; complete tells whether the first-run archives are already unpacked.
    DownloadScene* start(bool complete) {
        // The flag has to be saved before the driver makes the scene, which takes its zip mode and
        // its archive paths from it.
        SaveData::saveBool("initial_download_complete_flg", complete);
        return driver.start(title);
    }
    /// Answers the list request and lets the reply arrive.
    void answerList(const std::string& text) {
        // The newest request is the one answered, so a test that starts several runs on one fake
        // service still reaches the current one. The zero-length loop delivers the reply without
        // moving the clock, so the second until the first poll counts from here.
        ASSERT_GE(http->count(), 1u);
        ASSERT_TRUE(http->succeed(http->count() - 1, text));
        director()->mainLoop(0.f);
    }
    /// Answers the list and waits for the check worker to end (the scene sees it at its
    /// next poll).
    void answerListAndCheck(DownloadScene* scene, const std::string& text) {
        answerList(text);
        ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->checkState.load() == DownloadCounters::kChecked; }));
    }
    std::string listOf(const std::string& rows) const {
        return "filename,folder,size" + rows + "@@@@@@" + files.url("/files/");
    }
    // The marker text keeps a label that was never made apart from one that exists with an empty
    // string; tests rely on both results.
    static std::string statusText(DownloadScene* scene) {
        auto* label = dynamic_cast<vantor::Label*>(scene->getChildByTag(DownloadScene::kTagStatusLabel));
        return label ? label->getString() : "<no label>";
    }
    // The bar's horizontal scale is the shown fraction, 0 to 1, so -1 can only mean that there is
    // no bar.
    static float gauge(DownloadScene* scene) {
        vantor::Node* bar = scene->getChildByTag(DownloadScene::kTagGaugeBar);
        return bar ? bar->getScaleX() : -1.f;
    }
    // A held route keeps the fetching worker waiting until the test releases it, which lets the
    // test decide which tick first sees the bytes. Unheld files may arrive at any moment.
    void serve(const std::string& name, const std::string& body, bool held = false) {
        RawFileServer::Route r;
        r.body = body;
        r.held = held;
        files.route("/files/" + name, r);
    }

    vantor::LogCapture log;
    vantor::FakeHttpBackend* http = nullptr;
    RawFileServer files;
    DownloadSceneDriver driver;
};

// While the flag is false the request carries zip_mode=1 and the scene lists nine archive paths;
// once it is true the mode is 0 and the list is empty.
TEST_F(DownloadSceneTest, ListRequestAsksForTheArchivesUntilTheyAreUnpacked) {
    struct Case {
        bool complete;
        const char* url;
        int archives;
    };
    const Case cases[] = {
        {false, "http://127.0.0.1:9/download/dl_list.php?zip_mode=1&application_version=1.01&os=android", 9},
        {true, "http://127.0.0.1:9/download/dl_list.php?zip_mode=0&application_version=1.01&os=android", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // The fake service is shared by both cases and its count keeps growing, so the check is
        // for one more request than before, not for a fixed total.
        const size_t before = http->count();
        DownloadScene* scene = start(c.complete);
        ASSERT_EQ(http->count(), before + 1);
        EXPECT_EQ(http->last().url, c.url);
        EXPECT_EQ(http->last().method, vantor::HttpRequest::Type::GET);
        EXPECT_EQ(scene->getZipMode(), c.complete ? 0 : 1);
        ASSERT_EQ(scene->getArchivePaths().size(), c.archives);
        if (c.archives) {
            EXPECT_EQ(scene->getArchivePaths().at(0), saveFolder() + "other.zip");
            EXPECT_EQ(scene->getArchivePaths().at(8), saveFolder() + "town2.zip");
        }
        EXPECT_TRUE(log.contains("save_path=" + saveFolder() + "(Downloadscene::init)"));
        EXPECT_TRUE(log.contains(std::string("initial_download_complete_flg=") + (c.complete ? "1" : "0")));
        EXPECT_EQ(scene->getParent(), title);
        EXPECT_EQ(scene->getLocalZOrder(), 1000);
        EXPECT_EQ(scene->getTag(), 10);
        scene->removeFromParent();
    }
}

TEST_F(DownloadSceneTest, NothingToFetchEndsAtTheFirstPollWithoutGauge) {
    // The file already lies in its listed folder with the listed 5 bytes, so the check finds
    // nothing to fetch and the run ends without a gauge or a request to the file server.
    writeFile(saveFolder() + "download/a.png", "12345");
    DownloadScene* scene = start(true);
    answerListAndCheck(scene, listOf("@a.png,download/,5"));
    EXPECT_EQ(slurp(saveFolder() + "image_list.txt"), listOf("@a.png,download/,5"));
    ASSERT_NE(scene->getChildByTag(DownloadScene::kTagDataCheckFrame), nullptr);
    advance(0.75f);
    EXPECT_EQ(driver.completions, 0);
    advance(0.25f);  // the first poll, 1 s after the list arrived
    EXPECT_EQ(driver.completions, 1);
    EXPECT_EQ(driver.parentAtCompletion, title);  // called before the scene leaves
    EXPECT_FALSE(driver.gaugeAtCompletion);
    EXPECT_EQ(title->getChildByTag(10), nullptr);
    EXPECT_TRUE(files.requests().empty());
    // Three further seconds show that the poll has stopped and the callback is not called a second
    // time.
    advance(3.0f);
    EXPECT_EQ(driver.completions, 1);
}

// These two replies are control words in place of a list. The run ends within the same loop that
// delivers them, with no check worker and no poll, which is why plain answerList is used here.
TEST_F(DownloadSceneTest, ControlReplyIsNotStoredAndTheCallbackRuns) {
    for (const char* control : {"maintenance", "application_version_NG"}) {
        SCOPED_TRACE(control);
        driver.completions = 0;
        // An older list and an archive are put in place beforehand, so the test can tell that the
        // reply neither overwrote the one nor unpacked or deleted the other.
        const std::string earlier = listOf("@a.png,,1");
        storeList(earlier);
        writeFile(saveFolder() + "other.zip", "not unpacked");
        DownloadScene* scene = start(false);
        (void)scene;
        answerList(control);
        EXPECT_EQ(driver.completions, 1);
        EXPECT_EQ(driver.parentAtCompletion, title);
        EXPECT_EQ(title->getChildByTag(10), nullptr);
        EXPECT_EQ(slurp(saveFolder() + "image_list.txt"), earlier);
        EXPECT_TRUE(fs::exists(saveFolder() + "other.zip"));
        EXPECT_FALSE(SaveData::loadBool("initial_download_complete_flg"));
        advance(2.0f);
        EXPECT_EQ(driver.completions, 1);
        EXPECT_FALSE(log.contains("startUnzip()"));
    }
}

// After a failure the scene stays on the title with no check frame, no stored list and no
// completion, however long the clock runs.
TEST_F(DownloadSceneTest, FailedListRequestKeepsWaiting) {
    DownloadScene* scene = start(true);
    ASSERT_TRUE(http->fail(0));
    director()->mainLoop(0.f);
    advance(3.0f);
    EXPECT_EQ(scene->getParent(), title);
    EXPECT_EQ(scene->getChildByTag(DownloadScene::kTagDataCheckFrame), nullptr);
    EXPECT_EQ(driver.completions, 0);
    EXPECT_FALSE(fs::exists(saveFolder() + "image_list.txt"));
}

TEST_F(DownloadSceneTest, GaugeAndEstimateFollowTheFetchedBytes) {
    // Both files are held so that their bytes arrive in two known steps: 5 of 20, then 20 of 20.
    serve("a.png", "12345", true);
    serve("b.png", "0123456789abcde", true);
    DownloadScene* scene = start(true);
    answerListAndCheck(scene, listOf("@a.png,,5@b.png,,15"));
    advance(1.0f);  // the poll starts the fetch
    ASSERT_EQ(scene->getChildByTag(DownloadScene::kTagDataCheckFrame), nullptr);
    ASSERT_NE(scene->getChildByTag(DownloadScene::kTagGaugeBar), nullptr);
    EXPECT_EQ(scene->getCounters()->totalBytes.load(), 20);
    EXPECT_EQ(statusText(scene), "");

    // No byte has arrived in these 11 seconds, so there is no rate to work from and the text stays
    // at "measuring".
    for (int second = 1; second <= 11; ++second) {
        advance(1.0f);
        SCOPED_TRACE(second);
        EXPECT_EQ(statusText(scene), "ダウンロード時間の目安　計測中");
        EXPECT_EQ(scene->getPercent(), 0);
        EXPECT_FLOAT_EQ(gauge(scene), 0.f);
    }
    EXPECT_FLOAT_EQ(scene->getElapsed(), 11.f);
    // The release falls between two ticks. Half a second brings the clock to 11.5 s, the 5 bytes
    // are waited for, and the next half second lands on the tick at 12 s, which is the first to
    // see them.
    advance(0.5f);
    files.release("/files/a.png");
    ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 5; }));
    advance(0.5f);  // 12 s: 12 / 5 x 15 = 36 s to go
    EXPECT_EQ(statusText(scene), "ダウンロード時間の目安　あと36秒");
    EXPECT_EQ(scene->getPercent(), 25);
    EXPECT_FLOAT_EQ(gauge(scene), 0.25f);
    advance(2.0f);  // no new bytes: the last estimate stays
    EXPECT_EQ(statusText(scene), "ダウンロード時間の目安　あと36秒");

    files.release("/files/b.png");
    ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 20; }));
    // The clock stands at 15 s and no bytes remain, so the estimate is 0; the text still says 1
    // second because limitTimeString goes no lower.
    advance(1.0f);
    EXPECT_EQ(scene->getPercent(), 100);
    EXPECT_FLOAT_EQ(gauge(scene), 1.f);
    EXPECT_EQ(statusText(scene), "ダウンロード時間の目安　あと1秒");
    EXPECT_TRUE(log.contains("####now=20,max=20,percent:100"));
    advance(1.75f);  // the 2 s wait at 100 %
    EXPECT_EQ(driver.completions, 0);
    EXPECT_EQ(scene->getPercent(), 100);
    advance(0.25f);
    EXPECT_EQ(driver.completions, 1);
    EXPECT_TRUE(driver.gaugeAtCompletion);
    EXPECT_EQ(title->getChildByTag(10), nullptr);
    EXPECT_EQ(slurp(saveFolder() + "b.png"), "0123456789abcde");
}

// 2 of 3 bytes are 66.67 %, shown as 66. The gauge is expected at 0.66 and not 0.6667, so it
// follows the cut percent and not the raw byte ratio.
TEST_F(DownloadSceneTest, PercentIsCutTowardZero) {
    serve("two.png", "12", true);
    serve("one.png", "1", true);
    DownloadScene* scene = start(true);
    answerListAndCheck(scene, listOf("@two.png,,2@one.png,,1"));
    advance(1.0f);
    files.release("/files/two.png");
    ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 2; }));
    advance(1.0f);
    EXPECT_EQ(scene->getPercent(), 66);
    EXPECT_FLOAT_EQ(gauge(scene), 0.66f);
    EXPECT_TRUE(log.contains("####now=2,max=3,percent:66"));
    files.release("/files/one.png");
}

// The listed sizes 1 and 2147483646 add up to 2147483647, the largest 32-bit int, so the total
// still fits while the estimate does not. The large file stays held during the checks, so its
// short body plays no part.
TEST_F(DownloadSceneTest, EstimateBeyondAnIntIsCapped) {
    serve("small.png", "1", true);
    serve("huge.png", "not that big", true);
    DownloadScene* scene = start(true);
    answerListAndCheck(scene, listOf("@small.png,,1@huge.png,,2147483646"));
    EXPECT_EQ(scene->getCounters()->totalBytes.load(), 2147483647);
    advance(1.0f);
    advance(10.5f);
    files.release("/files/small.png");
    ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 1; }));
    advance(0.5f);  // 11 / 1 x 2147483646 s to go: more than an int holds
    EXPECT_EQ(statusText(scene), "ダウンロード時間の目安　あと" + DownloadScene::limitTimeString(INT_MAX));
    EXPECT_EQ(scene->getPercent(), 0);
}

// Values below 1 are raised to 1 second, minutes appear from 60 on, and there is no hour unit:
// 3661 is 61 minutes 1 second.
TEST(DownloadSceneTimeText, LimitTimeString) {
    const std::pair<int, const char*> cases[] = {
        {-3, "1秒"}, {0, "1秒"}, {1, "1秒"}, {59, "59秒"}, {60, "1分0秒"}, {61, "1分1秒"}, {3600, "60分0秒"}, {3661, "61分1秒"},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadScene::limitTimeString(c.first), c.second) << c.first;
}

TEST_F(DownloadSceneTest, FramesFollowTheTutorialStatus) {
    struct Case {
        int tutorialStatus;
        bool visible, frameless;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, true, true}}) {
        SCOPED_TRACE(c.tutorialStatus);
        SaveData::saveInt("tutorialStatus", c.tutorialStatus);
        serve("f.png", "1", true);
        DownloadScene* scene = start(true);
        EXPECT_EQ(scene->isVisible(), c.visible);
        EXPECT_EQ(scene->isFrameless(), c.frameless);
        answerListAndCheck(scene, listOf("@f.png,,1"));
        vantor::Node* check = scene->getChildByTag(DownloadScene::kTagDataCheckFrame);
        ASSERT_NE(check, nullptr);
        // The check frame is made in both cases and is merely transparent in the frameless one.
        // The download frame below is different: without frames it is not created at all.
        EXPECT_EQ(check->getOpacity(), c.frameless ? 0 : 255);
        EXPECT_EQ(check->getPosition(), vantor::Vec2(360, 246));
        advance(1.0f);
        EXPECT_EQ(scene->getChildByTag(DownloadScene::kTagDownloadFrame) != nullptr, !c.frameless);
        EXPECT_NE(scene->getChildByTag(DownloadScene::kTagGaugeFrame), nullptr);
        files.release("/files/f.png");
        ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 1; }));
        // One second brings the tick that sees 100 %, and two more are the wait before completion.
        advance(3.0f);
        EXPECT_EQ(title->getChildByTag(10), nullptr);
        // Left in place, the file would match its listed size in the next case, and that run would
        // end without ever showing the gauge frames.
        fs::remove(saveFolder() + "f.png");
    }
}

TEST_F(DownloadSceneTest, SwallowsEveryTouchWhileItExists) {
    int below = 0;
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](vantor::Touch*, vantor::Event*) {
        ++below;
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, title);
    DownloadScene* scene = start(true);
    // With the overlay closed, the scene itself is the only thing left that can stop the taps.
    HttpConnect::LoadingLayerClose(title);  // the list request's overlay swallows touches too
    vantor::TouchInjector touch;
    touch.tap(vantor::Vec2(360, 640));
    touch.tap(vantor::Vec2(10, 1270));
    EXPECT_EQ(below, 0);
    scene->removeFromParent();
    // The same tap now gets through, which proves that the listener below worked all along.
    touch.tap(vantor::Vec2(360, 640));
    EXPECT_EQ(below, 1);
}

TEST_F(DownloadSceneTest, FirstRunArchivesInOrderAndNoFlagWhenUnzipFails) {
    // No Java side here: every unzip reports failure, so the flag must stay unsaved.
    serve("loose.png", "xyz");
    std::string rows = "@loose.png,,3";
    for (const char* name : DownloadScene::kArchiveNames) {
        writeFile(saveFolder() + name, std::string("zip of ") + name);
        // The listed size equals the file just written: "zip of " is 7 characters, so "other.zip"
        // with 9 gives 16. The archives thus pass the check, and only loose.png with its 3 bytes
        // is fetched and counted.
        rows += std::string("@") + name + ",," + std::to_string(7 + std::string(name).size());
    }
    DownloadScene* scene = start(false);
    answerListAndCheck(scene, listOf(rows));
    advance(1.0f);
    ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->downloadedBytes.load() == 3; }));
    advance(1.0f);  // 100 %
    EXPECT_EQ(scene->getPercent(), 100);
    advance(2.0f);  // the archive step starts with the first text at once
    EXPECT_TRUE(log.contains("startUnzip()"));
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const std::string archive = saveFolder() + DownloadScene::kArchiveNames[i];
        EXPECT_EQ(statusText(scene), "データを展開中です(" + std::to_string(i + 1) + "/9)");
        EXPECT_TRUE(fs::exists(archive));
        advance(0.1f);  // the unzip of this archive
        EXPECT_TRUE(log.contains("zip_filename=" + archive + ", file_size=" + std::to_string(7 + std::string(DownloadScene::kArchiveNames[i]).size())));
        EXPECT_FALSE(fs::exists(archive));  // deleted whatever came of it
        // Each archive takes two steps of 0.1 s, one to unzip and one before the next text. After
        // the ninth there is no second step: completion comes with its unzip.
        if (i + 1 < 9) {
            EXPECT_TRUE(fs::exists(saveFolder() + DownloadScene::kArchiveNames[i + 1]));
            EXPECT_EQ(driver.completions, 0);
            advance(0.1f);
        }
    }
    EXPECT_EQ(driver.completions, 1);
    EXPECT_FALSE(SaveData::loadBool("initial_download_complete_flg"));
    EXPECT_TRUE(log.contains("0 of 9 archives unpacked; the next run tries again"));
    EXPECT_EQ(title->getChildByTag(10), nullptr);
}

TEST_F(DownloadSceneTest, MissingArchivesAreNotUnpackedAndTheRunEndsWithoutText) {
    // Nothing to fetch: no status label, so no text during the archive step.
    DownloadScene* scene = start(false);
    answerListAndCheck(scene, listOf(""));
    advance(1.0f);
    EXPECT_TRUE(log.contains("startUnzip()"));
    EXPECT_EQ(statusText(scene), "<no label>");
    director()->advance(2.0f, 0.1f);  // nine steps of 0.1 s + 0.1 s
    EXPECT_EQ(driver.completions, 1);
    EXPECT_FALSE(SaveData::loadBool("initial_download_complete_flg"));
    // town2.zip is the last of the nine, so this line shows that the missing ones before it did
    // not stop the loop.
    EXPECT_TRUE(log.contains("zip file is missing, not unpacked: " + saveFolder() + "town2.zip"));
}

TEST_F(DownloadSceneTest, CountersOutliveASceneThatLeavesDuringTheFetch) {
    serve("slow.png", "123", true);
    DownloadScene* scene = start(true);
    answerListAndCheck(scene, listOf("@slow.png,,3"));
    advance(1.0f);
    // The scene must not leave before the worker has really asked for the file, or there would be
    // no fetch in progress to outlive it.
    ASSERT_TRUE(files.waitForRequest("/files/slow.png"));
    // A weak pointer watches the block without holding it. A shared one would keep it alive and
    // the wait for its expiry could never end well.
    std::weak_ptr<DownloadCounters> counters = scene->getCounters();
    scene->removeFromParent();  // the title went elsewhere; the worker is still fetching
    advance(0.25f);
    EXPECT_FALSE(counters.expired());
    files.release("/files/slow.png");
    EXPECT_TRUE(waitUntil([&] { return counters.expired(); }));
    EXPECT_EQ(slurp(saveFolder() + "slow.png"), "123");
}

} // namespace
} // namespace downloadstest
