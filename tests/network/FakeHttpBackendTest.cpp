// The fake HTTP backend: what it records and how a test answers through it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/MainThreadQueue.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

using namespace vantor;

namespace {

// Adds nothing to Ref; a test only needs an object whose lifetime it can watch through a WeakRef.
class Target : public Ref {};

class FakeHttpBackendTest : public ::testing::Test {
protected:
    // Leftover queue entries and the old client go before the baseline is taken, so that objects
    // they still hold are not counted as belonging to this test.
    void SetUp() override {
        MainThreadQueue::instance().clear();
        HttpClient::destroyInstance();
        baseline = Ref::liveCount();
        fake = FakeHttpBackend::install();
    }
    void TearDown() override {
        // The client and the queue can both still hold requests and targets, so both are emptied
        // before the live count is compared with the baseline.
        HttpClient::destroyInstance();
        MainThreadQueue::instance().clear();
        EXPECT_EQ(Ref::liveCount(), baseline);
    }
    // Sends a request whose replies are appended to `log` as "tag:ok:status:body".
    void send(const std::string& url, const std::string& tag, HttpRequest::Type type = HttpRequest::Type::POST,
              const std::string& body = "", Ref* target = nullptr) {
        auto* request = new HttpRequest();
        request->setUrl(url);
        request->setRequestType(type);
        request->setRequestData(body);
        request->setTag(tag);
        request->setHeaders({"X-Test: 1"});
        // The error text is added only when there is one. A failure with no body therefore shows
        // two colons in a row, as in "3:ng:0::timed out".
        request->setResponseCallback(target, [this](HttpClient*, HttpResponse* r) {
            log.push_back(r->getHttpRequest()->getTag() + ":" + (r->isSucceed() ? "ok" : "ng") + ":" +
                          std::to_string(r->getResponseCode()) + ":" + r->getResponseDataString() +
                          (r->getErrorBuffer().empty() ? "" : ":" + r->getErrorBuffer()));
        });
        HttpClient::getInstance()->send(request);
        // Gives up the creator's reference; from here the request lives only as long as the client
        // side holds it.
        request->release();
    }

    FakeHttpBackend* fake = nullptr;
    std::vector<std::string> log;
    size_t baseline = 0;
};

TEST_F(FakeHttpBackendTest, RecordsEachRequestWithTheTimeoutsInForceWhenSent) {
    auto* client = HttpClient::getInstance();
    send("http://h/a", "1", HttpRequest::Type::GET);  // before anyone set time-outs
    client->setTimeoutForConnect(4);
    client->setTimeoutForRead(6);
    send("http://h/b", "2", HttpRequest::Type::POST, "x=1&y=2");
    client->setTimeoutForConnect(9);  // later settings do not touch requests already sent

    ASSERT_EQ(fake->count(), 2u);
    const auto& a = fake->call(0);
    EXPECT_EQ(a.url, "http://h/a");
    EXPECT_EQ(a.method, HttpRequest::Type::GET);
    EXPECT_EQ(a.tag, "1");
    // The first request keeps the defaults although both time-outs were changed before this check,
    // so the values are taken at send time and not when they are read.
    EXPECT_EQ(a.connectTimeout, HttpClient::kDefaultConnectTimeout);
    EXPECT_EQ(a.readTimeout, HttpClient::kDefaultReadTimeout);
    const auto& b = fake->last();
    EXPECT_EQ(b.method, HttpRequest::Type::POST);
    EXPECT_EQ(b.body, "x=1&y=2");
    EXPECT_EQ(b.headers, std::vector<std::string>{"X-Test: 1"});
    EXPECT_EQ(b.connectTimeout, 4);
    EXPECT_EQ(b.readTimeout, 6);
}

TEST_F(FakeHttpBackendTest, AnswersInAnyOrderThroughTheQueueOnceEach) {
    send("http://h/1", "1");
    send("http://h/2", "2");
    send("http://h/3", "3");
    // Indices count from zero in the order of sending, so 2 is the request tagged "3". The log
    // below follows the order of answering, not of sending.
    EXPECT_TRUE(fake->fail(2, "timed out"));
    EXPECT_TRUE(fake->respond(0, 404, "gone"));
    EXPECT_FALSE(fake->succeed(0, "again")) << "one answer per request";
    // An index that was never sent is refused with false, just like one already answered.
    EXPECT_FALSE(fake->succeed(7, "none"));
    EXPECT_TRUE(log.empty()) << "answers arrive when the main-thread queue drains";
    MainThreadQueue::instance().drain();
    EXPECT_EQ(log, (std::vector<std::string>{"3:ng:0::timed out", "1:ng:404:gone"}));
    // Only index 1, tagged "2", is still open; refused answers do not change this list.
    EXPECT_EQ(fake->unanswered(), std::vector<size_t>{1});
    EXPECT_TRUE(fake->succeed(1, "{}"));
    MainThreadQueue::instance().drain();
    EXPECT_EQ(log.back(), "2:ok:200:{}");
    EXPECT_EQ(HttpClient::getInstance()->inFlightCount(), 0u);
}

TEST_F(FakeHttpBackendTest, UnansweredRequestHoldsItsTargetUntilTheClientGoes) {
    auto* target = new Target();
    WeakRef<Target> weak(target);
    send("http://h/never", "n", HttpRequest::Type::POST, "", target);
    // After this only the pending request holds the target. The drain that follows shows that an
    // unanswered request queues nothing, and destroying the client is what finally frees the
    // target.
    target->release();
    MainThreadQueue::instance().drain();
    EXPECT_TRUE(weak.alive());
    EXPECT_TRUE(log.empty());
    HttpClient::destroyInstance();
    EXPECT_FALSE(weak.alive());
}

}  // namespace
