// The request queue: one request in flight, priority order, the body suffix and the
// credential header, withdrawal, resending and owners that are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RequestsTestSupport.h"
#include "Tools/QelConsoleUtil.h"
#include "net/HttpConnectNew.h"
#include "net/HttpCredential.h"
#include "network/HttpResponse.h"

using requeststest::Owner;
using requeststest::RequestsTest;
using vantor::HttpClient;
using vantor::HttpRequest;
using vantor::HttpResponse;
using vantor::LogCapture;
using vantor::LogSink;
using vantor::RefPtr;

namespace {

// Drives the static request queue through a fake client, http, which records each sent call and
// holds it until the test answers it. An answer is delivered by the next frame(): the finished
// request leaves the queue, the next waiting one is sent, and then the owner's callback runs. The
// tests therefore alternate between queueing, answering and checking what was recorded. Calls are
// indexed from 0 in sending order, and a resend takes an index of its own, so the expected counts
// include the failed attempts.
const std::string kSuffix = "&application_version=1.01&os=android";

// Gives the tests one default owner and a shared log of replies. got is filled by queue() and by a
// few callbacks written out in the tests, so an entry missing from it means that the callback did
// not run.
class HttpConnectNewTest : public RequestsTest {
public:
    // Queues a request for url whose body replies are appended to `got` as "url=body".
    void queue(const std::string& url, HttpConnectNew::Priority priority = HttpConnectNew::PRIORITY_DEFAULT,
               HttpConnectNew::RequestTag tag = HttpConnectNew::UNSPECIFIED, bool resend = false,
               vantor::Ref* owner = nullptr) {
        // The callback copies url because the reply arrives after queue() has returned. A null
        // owner falls back to owner_, so a request that really has no owner must be made by
        // calling sendHttpRequest directly.
        HttpConnectNew::sendHttpRequest(
            owner ? owner : &owner_, url, "", [this, url](const std::string& body) { got.push_back(url + "=" + body); },
            resend, priority, tag);
    }
    // Answers the newest call with success and runs the reply through the main thread.
    void answerLast(const std::string& body = "ok") {
        // At least one call must have been sent, as count() - 1 is the index of the newest. With
        // one request in flight at a time, the newest call is also the one still waiting for an
        // answer.
        ASSERT_TRUE(http->succeed(http->count() - 1, body));
        // The reply is processed in this frame, which also sends the next waiting request. On
        // return http->last() may therefore already be a different call from the one just
        // answered.
        frame();
    }
    // For a request flagged for resending, the failure produces a new call at once, so calling
    // this again fails the resend and not the original call.
    void failLast() {
        ASSERT_TRUE(http->fail(http->count() - 1));
        frame();
    }
    // Lists the URLs in sending order, whether answered or not. Requests that still wait or were
    // withdrawn before sending do not appear.
    std::vector<std::string> sentUrls() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < http->count(); ++i) out.push_back(http->call(i).url);
        return out;
    }

    // A new Owner starts with one reference, which the fixture holds until TearDown.
    Owner* ownerObject = new Owner();
    // Bound to ownerObject during construction, so it has to stay declared after it: members are
    // initialised in declaration order.
    Owner& owner_ = *ownerObject;
    std::vector<std::string> got;

    void TearDown() override {
        // Gives up the fixture's reference from construction. owner_ must not be used after this
        // line.
        ownerObject->release();
        RequestsTest::TearDown();
    }
};

// The first request leaves at once because nothing else is waiting. The other five are queued with
// mixed priorities, so the answers below have to bring out media, then b and c in queueing order,
// then picture and finally low.
TEST_F(HttpConnectNewTest, SendsOneAtATimeHighestPriorityFirstAndEqualsInQueueingOrder) {
    queue("a");  // goes out at once
    queue("low", HttpConnectNew::PRIORITY_THUMBNAIL);
    queue("b");
    queue("media", HttpConnectNew::PRIORITY_MEDIA_LIST);
    queue("c");
    queue("picture", HttpConnectNew::PRIORITY_PICTURE);
    EXPECT_EQ(sentUrls(), (std::vector<std::string>{"a"}));
    // The request in flight stays in the list until its reply is processed: one sent plus five
    // waiting makes 6.
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 6u);

    const std::vector<std::string> order = {"media", "b", "c", "picture", "low"};
    for (size_t i = 0; i < order.size(); ++i) {
        answerLast();
        // After the first answer (i = 0) both "a" and "media" have been sent, hence i + 2.
        ASSERT_EQ(http->count(), i + 2);
        EXPECT_EQ(http->last().url, order[i]);
        EXPECT_EQ(http->unanswered().size(), 1u) << "exactly one request in flight";
    }
    answerLast();
    EXPECT_EQ(got, (std::vector<std::string>{"a=ok", "media=ok", "b=ok", "c=ok", "picture=ok", "low=ok"}));
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty());
    EXPECT_EQ(HttpConnectNew::getRequestInFlight(), nullptr);
    EXPECT_EQ(HttpConnectNew::getInstanceCount(), 0);
}

TEST_F(HttpConnectNewTest, PostsTheSuffixedBodyWithTheCredentialAndTimeoutsSetBeforeEachSend) {
    struct Case {
        std::string body, sent;
    };
    // The suffix is appended blindly: an empty body becomes the suffix with its leading "&", a
    // leading "&" in the body is kept, and "a%20b" is not encoded a second time.
    const std::vector<Case> cases = {
        {"", kSuffix},
        {"user_master_id=12345", "user_master_id=12345" + kSuffix},
        {"&user_master_id=12345", "&user_master_id=12345" + kSuffix},
        {"user_master_id=12345&password=pw&x=a%20b", "user_master_id=12345&password=pw&x=a%20b" + kSuffix},
    };
    for (const auto& c : cases) {
        // Another sender may have left other time-outs on the shared client.
        HttpClient::getInstance()->setTimeoutForConnect(30);
        // 30 and 60 differ from the 4 and 6 expected below, so the check passes only if the queue
        // sets both time-outs itself before each send.
        HttpClient::getInstance()->setTimeoutForRead(60);
        const size_t before = http->count();
        HttpConnectNew::sendHttpRequest(&owner_, "http://h/user/get_footer_data.php?", c.body,
                                        [](const std::string&) {}, true);
        ASSERT_EQ(http->count(), before + 1);
        const auto& call = http->last();
        EXPECT_EQ(call.url, "http://h/user/get_footer_data.php?") << "the URL is left as given";
        EXPECT_EQ(call.method, HttpRequest::Type::POST);
        EXPECT_EQ(call.body, c.sent);
        EXPECT_EQ(call.headers, std::vector<std::string>{expectedHeader()});
        EXPECT_EQ(call.connectTimeout, 4);
        EXPECT_EQ(call.readTimeout, 6);
        answerLast();
    }
    // The second argument takes the place of the leading "&" and is inserted as given.
    EXPECT_EQ(HttpConnectNew::addVersionAndOS("x=1", "?"), "x=1?application_version=1.01&os=android");
}

// The first request goes out with no account id stored and so has no header at all. The id and
// password are stored afterwards, and the second request carries them as "7:a:b c", with the colon
// and the space inside the password left as they are.
TEST_F(HttpConnectNewTest, TheCredentialIsReadAtEverySendAndLeftOutBeforeAnAccountExists) {
    SaveData::deleteValueForKey("user_master_id");
    queue("first");
    EXPECT_TRUE(http->last().headers.empty());
    SaveData::saveString("user_master_id", "7");
    SaveData::saveString("password", "a:b c");
    queue("second");
    answerLast();
    EXPECT_EQ(http->last().headers, std::vector<std::string>{"Authorization: Basic " + HttpCredential::base64("7:a:b c")});
}

// The inputs cover each remainder of three: one byte left over gives "==", two give "=", none
// gives no padding. The bytes ff fe 00 split into 63, 63, 56 and 0, which are "//4A" in the
// standard alphabet. Their explicit length of 3 keeps the zero byte in the string.
TEST(HttpCredentialBase64, EncodesPerRfc4648) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpCredential::base64(c.first), c.second) << c.first;
}

TEST_F(HttpConnectNewTest, TheReplyComesAfterTheRequestLeftTheListAndTheNextWentOut) {
    bool checked = false;
    // The callback captures locals by reference, which works because the request is answered
    // before the test returns. In it, the list holds only "second", which is already in flight.
    HttpConnectNew::sendHttpRequest(&owner_, "first", "", [&](const std::string& body) {
        EXPECT_EQ(body, std::string("a\0b", 3)) << "every byte, no decoding";
        EXPECT_EQ(http->count(), 2u) << "the next request is on its way first";
        EXPECT_EQ(HttpConnectNew::getRequestList().size(), 1u);
        checked = true;
    });
    queue("second");
    ASSERT_TRUE(http->succeed(0, std::string("a\0b", 3)));
    frame();
    // Without this flag the test would also pass if the callback, and the checks inside it, never
    // ran.
    EXPECT_TRUE(checked);
}

// The first request passes both kinds of callback, and "body" must not show up in calls. The
// second uses the overload that takes only the client and response callback.
TEST_F(HttpConnectNewTest, WithBothCallbacksOnlyTheClientAndResponseOneRuns) {
    std::vector<std::string> calls;
    HttpConnectNew::sendHttpRequest(
        &owner_, "u", "", [&](const std::string&) { calls.push_back("body"); },
        [&](HttpClient* client, HttpResponse* response) {
            EXPECT_EQ(client, HttpClient::getInstance());
            calls.push_back("response:" + response->getResponseDataString());
        },
        false, HttpConnectNew::PRIORITY_DEFAULT, HttpConnectNew::UNSPECIFIED);
    answerLast("r");
    HttpConnectNew::sendHttpRequest(&owner_, "v", "", [&](HttpClient*, HttpResponse* r) {
        calls.push_back("only-response:" + r->getResponseDataString());
    }, false, HttpConnectNew::PRIORITY_MEDIA_LIST, HttpConnectNew::TAG_PICTURE);
    answerLast("s");
    EXPECT_EQ(calls, (std::vector<std::string>{"response:r", "only-response:s"}));
}

TEST_F(HttpConnectNewTest, WithdrawalByOwnerAndByTagAndTheRefusedUnspecifiedTag) {
    RefPtr<Owner> other(new Owner());
    // The RefPtr holds its own reference, so the one from new is dropped here and other becomes
    // the only holder.
    other.get()->release();
    queue("inflight");
    queue("mine1");
    queue("thumb1", HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL, false, other.get());
    queue("theirs", HttpConnectNew::PRIORITY_DEFAULT, HttpConnectNew::UNSPECIFIED, false, other.get());
    queue("thumb2", HttpConnectNew::PRIORITY_THUMBNAIL, HttpConnectNew::TAG_THUMBNAIL);
    queue("picture", HttpConnectNew::PRIORITY_PICTURE, HttpConnectNew::TAG_PICTURE);

    QelConsoleUtil::setVisibleLog(true);
    LogCapture log;
    // inflight, mine1 and theirs all carry this tag. The call logs its refusal and the list stays
    // at 6.
    HttpConnectNew::removeRequestByTag(HttpConnectNew::UNSPECIFIED);
    EXPECT_EQ(log.texts(LogSink::Platform),
              std::vector<std::string>{
                  "HttpConnectNew::removeRequestByTag() 明示的な指定のないタグ(RequestTag::UNSPECIFIED)では削除できない"});
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 6u);

    // A tag matches across owners: thumb1 belongs to other and thumb2 to owner_, and both go,
    // leaving 4. Withdrawing by owner then takes theirs, leaving inflight, mine1 and picture.
    HttpConnectNew::removeRequestByTag(HttpConnectNew::TAG_THUMBNAIL);
    EXPECT_EQ(HttpConnectNew::getRequestList().size(), 4u);
    HttpConnectNew::removeRequestByRequestedRefPointer(other.get());
    ASSERT_EQ(HttpConnectNew::getRequestList().size(), 3u);
    auto* picture = HttpConnectNew::getRequestList().back();
    HttpConnectNew::removeRequestByRequestPointer(picture);
    EXPECT_TRUE(HttpConnectNew::isRemoved(picture));
    EXPECT_EQ(http->count(), 1u) << "withdrawal never sends";

    // The first answer completes inflight and sends mine1, the second completes mine1. Nothing is
    // left to send after that.
    answerLast();
    answerLast();
    EXPECT_EQ(sentUrls(), (std::vector<std::string>{"inflight", "mine1"}));
    EXPECT_EQ(got, (std::vector<std::string>{"inflight=ok", "mine1=ok"}));
}

TEST_F(HttpConnectNewTest, AWithdrawnRequestInFlightHoldsTheQueueUntilItsReplyIsDropped) {
    queue("old");
    HttpConnectNew::removeRequestByRequestedRefPointer(&owner_);
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty());
    // Withdrawal takes the request off the list but cannot recall what was sent, so it still
    // occupies the single slot in flight.
    EXPECT_NE(HttpConnectNew::getRequestInFlight(), nullptr);
    queue("new");
    EXPECT_EQ(http->count(), 1u) << "waits for the old reply";

    ASSERT_TRUE(http->succeed(0, "late"));
    frame();
    EXPECT_EQ(sentUrls(), (std::vector<std::string>{"old", "new"}));
    EXPECT_TRUE(got.empty()) << "no callback for the withdrawn request";
    answerLast();
    EXPECT_EQ(got, std::vector<std::string>{"new=ok"});

    // A withdrawn request whose reply fails is not resent either.
    queue("gone", HttpConnectNew::PRIORITY_DEFAULT, HttpConnectNew::UNSPECIFIED, true);
    // The resend flag is on, so without the withdrawal this failure would cause a fourth call. The
    // count stays at 3: old, new and gone.
    HttpConnectNew::removeRequestByRequestedRefPointer(&owner_);
    failLast();
    EXPECT_EQ(http->count(), 3u);
    EXPECT_EQ(HttpConnectNew::getRequestInFlight(), nullptr);
}

TEST_F(HttpConnectNewTest, AFailedRequestIsResentAtOnceWhileFlaggedAndDroppedOtherwise) {
    QelConsoleUtil::setVisibleLog(true);
    LogCapture log;
    HttpConnectNew::sendHttpRequest(&owner_, "http://h/x", "password=s3cret&user_master_id=12345",
                                    [this](const std::string& body) { got.push_back(body); }, true);
    queue("urgent", HttpConnectNew::PRIORITY_MEDIA_LIST);  // waits behind the resends whatever its priority
    // Three failures of the same request make four calls, at indexes 0 to 3. "urgent" has the
    // higher priority but does not get in between.
    for (int i = 0; i < 3; ++i) failLast();
    ASSERT_EQ(http->count(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(http->call(i).url, "http://h/x");
        // A resend reuses the body that already has its suffix. Appending it again would show up
        // here as a doubled suffix.
        EXPECT_EQ(http->call(i).body, "password=s3cret&user_master_id=12345" + kSuffix) << "the suffix once";
        EXPECT_EQ(http->call(i).headers, std::vector<std::string>{expectedHeader()});
    }
    EXPECT_TRUE(log.contains("通信失敗 url: http://h/x  body: password=****&user_master_id=12345" + kSuffix + " "));
    EXPECT_TRUE(log.contains("再送信 url: http://h/x  body: password=****&user_master_id=12345" + kSuffix + " "));
    EXPECT_FALSE(log.contains("s3cret")) << "no log line shows the password";
    // The encoded credential must stay out of the log as well, because base64 can be decoded
    // straight back to the password.
    EXPECT_FALSE(log.contains(HttpCredential::base64(std::string(kUserId) + ":" + kPassword)));

    // A non-200 status counts as a failure as well.
    ASSERT_TRUE(http->respond(3, 500, "oops"));
    frame();
    EXPECT_EQ(http->count(), 5u);
    EXPECT_EQ(http->last().url, "http://h/x");
    answerLast("done");
    EXPECT_EQ(http->last().url, "urgent");
    EXPECT_EQ(got, std::vector<std::string>{"done"});

    // Without the flag the owner hears nothing and the next request goes out.
    got.clear();
    // "urgent" is still in flight here, so "dropped" and "after" both wait and go out in that
    // order as the answers come in.
    queue("dropped");
    queue("after");
    answerLast();  // "urgent"
    failLast();    // "dropped"
    EXPECT_EQ(http->last().url, "after");
    answerLast();
    EXPECT_EQ(got, (std::vector<std::string>{"urgent=ok", "after=ok"}));
}

TEST_F(HttpConnectNewTest, ASpendingRequestKeepsItsTokenThroughResendsAndEachCallMakesANewOne) {
    // Collects every matching header and not just the first, so a token added twice would make the
    // comparison fail. 17 is the length of "X-Request-Token: " with its space.
    auto tokenHeaderOf = [this](size_t i) {
        std::vector<std::string> tokens;
        for (const std::string& h : http->call(i).headers)
            if (h.rfind("X-Request-Token: ", 0) == 0) tokens.push_back(h.substr(17));
        return tokens;
    };
    // The token is returned at once, before any reply, so the caller knows it while the request is
    // still open.
    const std::string first = HttpConnectNew::sendSpendingHttpRequest(
        &owner_, "http://h/spend", "user_master_id=12345", [this](const std::string& body) { got.push_back(body); });
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;

    // Failures are resent (the flag is always on) with the very same token and credential.
    failLast();
    failLast();
    ASSERT_EQ(http->count(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tokenHeaderOf(i), std::vector<std::string>{first});
        // The credential stays the first header, with the token after it.
        EXPECT_EQ(http->call(i).headers.front(), expectedHeader());
        EXPECT_EQ(http->call(i).body, "user_master_id=12345" + kSuffix);
    }
    answerLast("spent");
    EXPECT_EQ(got, std::vector<std::string>{"spent"});

    // The next spending is a new one; ordinary requests carry no token at all.
    const std::string second = HttpConnectNew::sendSpendingHttpRequest(&owner_, "http://h/spend", "", nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(tokenHeaderOf(3), std::vector<std::string>{second});
    answerLast();
    queue("plain");
    EXPECT_TRUE(tokenHeaderOf(4).empty());
    EXPECT_EQ(http->call(4).headers, std::vector<std::string>{expectedHeader()});
}

TEST_F(HttpConnectNewTest, AResendLoopEndsWhenItsOwnerWithdrawsIt) {
    queue("loop", HttpConnectNew::PRIORITY_DEFAULT, HttpConnectNew::UNSPECIFIED, true);
    failLast();
    failLast();
    // The third attempt is in flight when the owner withdraws. Its failure then ends the loop, so
    // the count stays at 3.
    HttpConnectNew::removeRequestByRequestedRefPointer(&owner_);
    failLast();
    EXPECT_EQ(http->count(), 3u);
    EXPECT_TRUE(HttpConnectNew::getRequestList().empty());
    EXPECT_EQ(HttpConnectNew::getRequestInFlight(), nullptr);
}

TEST_F(HttpConnectNewTest, NoCallbackForAnOwnerThatIsGoneOrForARequestWithoutOwner) {
    auto* doomed = new Owner();
    bool called = false;
    HttpConnectNew::sendHttpRequest(doomed, "doomed", "", [&](const std::string&) { called = true; });
    // A request with a null owner is still sent and takes its turn in the queue; only its callback
    // is skipped.
    HttpConnectNew::sendHttpRequest(nullptr, "ownerless", "", [&](const std::string&) { called = true; });
    queue("next");
    // This was the only reference, so the owner is destroyed without withdrawing its request. The
    // queue must notice this by itself when the reply comes.
    doomed->release();  // destroyed while its request is in flight

    answerLast();
    EXPECT_EQ(http->last().url, "ownerless") << "the next request is still sent";
    answerLast();
    EXPECT_EQ(http->last().url, "next");
    answerLast();
    EXPECT_FALSE(called);
    EXPECT_EQ(got, std::vector<std::string>{"next=ok"});
}

TEST_F(HttpConnectNewTest, CountsRequestsAndLogsTheLiveCount) {
    QelConsoleUtil::setVisibleLog(true);
    LogCapture log;
    // getNewCount() keeps growing from test to test, so the expectations are relative to this
    // starting value. getInstanceCount() falls again as requests finish and can be compared with
    // fixed numbers.
    const int created = HttpConnectNew::getNewCount();
    queue("a");
    queue("b");
    EXPECT_EQ(HttpConnectNew::getNewCount(), created + 2);
    // A request's debug id is the creation count at the time it was made: created + 1 for "a" and
    // created + 2 for "b".
    EXPECT_EQ(HttpConnectNew::getRequestList().back()->getDebugId(), created + 2);
    EXPECT_EQ(HttpConnectNew::getInstanceCount(), 2);
    answerLast();
    answerLast();
    EXPECT_EQ(HttpConnectNew::getInstanceCount(), 0);
    const auto lines = log.texts(LogSink::Platform);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Request::_instance_count is: 2"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Request::_instance_count is: 0"), 1);
    // "a" is already in the list when it is sent, which is why the logged size is 1 and not 0.
    EXPECT_TRUE(log.contains("HttpConnectNew::send() _request_list.size():1 _debug_id:" + std::to_string(created + 1)));
}

} // namespace
