// The one-at-a-time requester and its loading overlay: which URLs get the overlay, the
// request numbers, stale and failed replies, the 10 s watchdog and the resends, the
// sprite-frame purge, and the control replies that send the player to the title.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "Common/PopupOk.h"
#include "RequestsTestSupport.h"
#include "Scene/Title/TitleScene.h"
#include "Tools/QelConsoleUtil.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/TouchInjector.h"
#include "net/HttpConnect.h"
#include "net/HttpConnectQel.h"
#include "net/LoadingLayer.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

using requeststest::RequestsTest;
using vantor::HttpClient;
using vantor::HttpRequest;
using vantor::HttpResponse;
using vantor::Node;
using vantor::RefPtr;
using vantor::Vec2;

namespace {

// Runs the static requester inside a real scene and checks what the player and the caller get from
// each reply. A request is posted for a target, the fake client records it, and frame() delivers
// the answer given by the test to Screen::onReply. The loading overlay is looked up among the
// running scene's children, whereas popups hang on the holder node passed with the request. The
// number of the latest request, its pending state and the shared caches outlive a single call, so
// the fixture resets them around each test.
const std::string kBase = "http://127.0.0.1:8080/";
// Has no leading separator, because the requester chooses between "?" and "&" itself.
const std::string kSuffix = "application_version=1.01&os=android";

// A screen that asks the requester for each reply's text.
class Screen : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(Screen)
    void onReply(HttpClient* client, HttpResponse* response) {
        // The text is the body for an accepted reply, "response NG" for one that is stale or timed
        // out, and "not connect" for a failure. The tests tell the outcomes apart by these
        // strings.
        replies.push_back(HttpConnect::getHttpResponse(client, response));
    }
    std::vector<std::string> replies;
};

// Holds a running scene with one screen in it, which serves as both the target and the holder of
// most requests. The helpers find overlays and popups by walking the node tree, just as they would
// appear to the player.
class HttpConnectTest : public RequestsTest {
public:
    void SetUp() override {
        RequestsTest::SetUp();
        // The requester's state is static, so whatever an earlier test left pending has to be
        // cleared before the first request.
        HttpConnect::reset();
        vantor::Fonts::instance().setFakeMetrics(true);
        // QM_BINARY_DIR must be set in the environment, because a std::string cannot be built from
        // the null that getenv would return otherwise. The path is added before the scene starts,
        // so that the overlay and popups find their assets.
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        scene = vantor::Scene::create();
        screen = Screen::create();
        scene->addChild(screen);
        director()->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        HttpConnect::reset();
        // The frame cache and the fonts are singletons. Emptying them keeps this test's frames and
        // the fake metrics from reaching the next one.
        vantor::SpriteFrameCache::instance().removeSpriteFrames();
        vantor::Fonts::instance().reset();
        RequestsTest::TearDown();
    }

    // The body is never empty by default, which makes the request a POST. Tests that want a GET
    // call sendHttpRequest without a body.
    void post(const std::string& path, const std::string& body = "user_master_id=12345") {
        HttpConnect::sendHttpRequest(screen, kBase + path, &Screen::onReply, body);
    }
    // Looks only at direct children of scene, so it has to be read after scene is reassigned
    // whenever a test changes the running scene.
    std::vector<LoadingLayer*> overlays() const {
        std::vector<LoadingLayer*> out;
        for (Node* child : scene->getChildren()) {
            if (auto* o = dynamic_cast<LoadingLayer*>(child)) out.push_back(o);
        }
        return out;
    }
    // The popup carries the same tag as the overlay, so the cast picks out the popup and gives
    // null when there is none.
    PopupOk* popupOnScreen() const { return dynamic_cast<PopupOk*>(screen->getChildByTag(HttpConnect::kOverlayTag)); }
    // popup must not be null. Menu items are searched two levels below the popup's frame, and each
    // is tapped at its centre converted to world coordinates. The waits before and after give the
    // popup time to open and to act on the tap.
    void tapOk(PopupOk* popup) {
        advance(0.2f);
        for (Node* menu : popup->getFrame()->getChildren()) {
            for (Node* item : menu->getChildren()) {
                if (!dynamic_cast<vantor::MenuItem*>(item)) continue;
                const auto& s = item->getContentSize();
                vantor::TouchInjector().tap(item->convertToWorldSpace(Vec2(s.width / 2, s.height / 2)));
            }
        }
        advance(0.2f);
    }
    // Returns the first label directly under the frame, which is the message, or "" if the frame
    // has no label.
    static std::string popupText(PopupOk* popup) {
        for (Node* child : popup->getFrame()->getChildren()) {
            if (auto* l = dynamic_cast<vantor::Label*>(child)) return l->getString();
        }
        return "";
    }

    vantor::Scene* scene = nullptr;
    // Plain pointers into the node tree: they are valid only while that scene is alive, so a test
    // that replaces the scene must set both again.
    Screen* screen = nullptr;
};

TEST_F(HttpConnectTest, TheOverlayCoversEveryPathButTownAndEvent) {
    struct Case {
        std::string path;
        bool overlay;
    };
    const std::vector<Case> cases = {
        {"user/user_check.php", true},
        {"town/get_town_data.php", false},
        {"event/get_event_data.php?a=1", false},
        {"user/get_starting_data.php?next=/town/x&back=/event/", true},  // only the part before "?" counts
        {"thread/get_edit_data.php", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The rule is checked twice for each path: here by asking the function directly, and below
        // by counting the overlays that a real post adds.
        EXPECT_EQ(HttpConnect::LoadingFlgCheck(kBase + c.path), c.overlay);
        post(c.path);
        const auto shown = overlays();
        ASSERT_EQ(shown.size(), c.overlay ? 1u : 0u);
        if (c.overlay) {
            EXPECT_EQ(shown[0]->getTag(), 901);
            EXPECT_EQ(shown[0]->getLocalZOrder(), 999999);
            EXPECT_EQ(shown[0]->getGlobalZOrder(), 2.0f);
            EXPECT_TRUE(shown[0]->isScheduled(VANTOR_SCHEDULE_SELECTOR(LoadingLayer::timeOutCheck)));
        }
        // Each case is answered before the next one starts. Otherwise its overlay would be counted
        // in the following case.
        ASSERT_TRUE(http->succeed(http->count() - 1, "{}"));
        frame();
        EXPECT_TRUE(overlays().empty()) << "the reply takes the overlay down";
        EXPECT_EQ(screen->replies.back(), "{}");
    }
}

TEST_F(HttpConnectTest, RequestsAreNumberedUnderHttpConnectIdAcrossRuns) {
    post("user/a.php");
    EXPECT_EQ(http->last().tag, "1") << "the first request of a fresh install";
    EXPECT_EQ(vantor::KeyValueStore::instance().getInt("http_connect_id"), 1);
    post("user/b.php");
    EXPECT_EQ(http->last().tag, "2");
    // The counter is read back from storage, so the numbering goes on at 3 and does not restart at
    // 1.
    vantor::KeyValueStore::instance().reopen();  // the next run of the app
    post("user/c.php");
    EXPECT_EQ(http->last().tag, "3");
    EXPECT_EQ(HttpConnect::getTag(), "3");
}

// Without a body the parameters go into the URL: an address that already has "?" is continued with
// "&", and one without gets "?". With a body the URL stays untouched and the suffix goes into the
// body.
TEST_F(HttpConnectTest, GetAndPostCarryTheSuffixOnceTheCredentialAndNoTimeoutsOfTheirOwn) {
    // 9 and 11 are unlikely values that must come back unchanged, which shows that this requester
    // leaves the shared client's time-outs alone.
    HttpClient::getInstance()->setTimeoutForConnect(9);
    HttpClient::getInstance()->setTimeoutForRead(11);
    HttpConnect::sendHttpRequest(screen, kBase + "download/dl_list.php?zip_mode=1", &Screen::onReply);
    EXPECT_EQ(http->last().method, HttpRequest::Type::GET);
    EXPECT_EQ(http->last().url, kBase + "download/dl_list.php?zip_mode=1&" + kSuffix);
    EXPECT_EQ(http->last().body, "");
    EXPECT_EQ(http->last().connectTimeout, 9) << "whatever the shared client holds";
    EXPECT_EQ(http->last().readTimeout, 11);
    EXPECT_EQ(http->last().headers, std::vector<std::string>{expectedHeader()});

    HttpConnect::sendHttpRequest(screen, kBase + "user/user_regist.php", &Screen::onReply);
    EXPECT_EQ(http->last().url, kBase + "user/user_regist.php?" + kSuffix);

    QelConsoleUtil::setVisibleLog(true);
    vantor::LogCapture log;
    post("user/user_check.php", "user_master_id=12345&password=s3cret");
    EXPECT_EQ(http->last().method, HttpRequest::Type::POST);
    EXPECT_EQ(http->last().url, kBase + "user/user_check.php");
    EXPECT_EQ(http->last().body, "user_master_id=12345&password=s3cret&" + kSuffix);
    // This is the third request of the test, hence tag=3. Only the logged copy of the body is
    // masked; the one sent above holds the real password.
    EXPECT_TRUE(log.contains("http send request POST. tag=3, url=" + kBase +
                             "user/user_check.php, body=user_master_id=12345&password=****&" + kSuffix));
    EXPECT_FALSE(log.contains("s3cret"));
}

// Each request adds an overlay, so two are up. The reply to number 1 no longer matches the latest
// number, 2, so its text is withheld, while the reply to number 2 is accepted and ends the pending
// state.
TEST_F(HttpConnectTest, ANewerRequestMakesTheEarlierReplyStale) {
    post("user/first.php");
    post("user/second.php");
    EXPECT_EQ(overlays().size(), 2u);
    ASSERT_TRUE(http->succeed(0, "old"));
    frame();
    EXPECT_EQ(screen->replies, std::vector<std::string>{"response NG"});
    EXPECT_EQ(overlays().size(), 1u) << "a stale reply still closes one overlay";
    ASSERT_TRUE(http->succeed(1, "new"));
    frame();
    EXPECT_EQ(screen->replies, (std::vector<std::string>{"response NG", "new"}));
    EXPECT_TRUE(overlays().empty());
    EXPECT_FALSE(HttpConnect::isPending());
}

TEST_F(HttpConnectTest, AFailedReplyShowsTheResendPopupAlsoForAStaleRequest) {
    post("user/first.php");
    post("user/second.php", "x=1");
    // Call 0 is already stale, but failure is reported first: the caller gets "not connect" and
    // not "response NG".
    ASSERT_TRUE(http->fail(0));
    frame();
    EXPECT_EQ(screen->replies, std::vector<std::string>{"not connect"});
    PopupOk* popup = popupOnScreen();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 999999);
    EXPECT_EQ(popupText(popup), "通信エラーが発生しました。\n通信状態の良い場所で再送信してください。");
    EXPECT_TRUE(HttpConnect::isPending()) << "a failure leaves the latest request pending";
    EXPECT_EQ(overlays().size(), 1u) << "the latest request's overlay stays, above the popup";
    // The popup was not tapped, so request 2 is still the latest and its reply is accepted as
    // usual.
    ASSERT_TRUE(http->succeed(1, "new"));
    frame();
    EXPECT_EQ(screen->replies, (std::vector<std::string>{"not connect", "new"}));
}

TEST_F(HttpConnectTest, TheFailurePopupResendsTheLatestRequestAsItWentOut) {
    post("user/second.php", "x=1");
    ASSERT_TRUE(http->fail(0));
    frame();
    PopupOk* popup = popupOnScreen();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(overlays().empty());
    tapOk(popup);
    ASSERT_EQ(http->count(), 2u);
    EXPECT_EQ(http->last().url, kBase + "user/second.php");
    EXPECT_EQ(http->last().body, "x=1&" + kSuffix) << "the suffix once";
    // A resend is numbered as a new request, so it gets 2, and any late reply to number 1 would be
    // stale.
    EXPECT_EQ(http->last().tag, "2");
    EXPECT_EQ(http->last().headers, std::vector<std::string>{expectedHeader()});
    EXPECT_EQ(overlays().size(), 1u);
    ASSERT_TRUE(http->succeed(1, "resent"));
    frame();
    EXPECT_EQ(screen->replies, (std::vector<std::string>{"not connect", "resent"}));

    // A GET goes out again as a GET, with its URL as sent.
    HttpConnect::sendHttpRequest(screen, kBase + "user/get_avatar_list.php", &Screen::onReply);
    // Index 2 is the GET: call 0 was the first POST and call 1 its resend.
    ASSERT_TRUE(http->fail(2));
    frame();
    tapOk(popupOnScreen());
    EXPECT_EQ(http->last().method, HttpRequest::Type::GET);
    EXPECT_EQ(http->last().url, kBase + "user/get_avatar_list.php?" + kSuffix);
}

TEST_F(HttpConnectTest, AResendForATargetThatIsGoneIsNotSent) {
    {
        // The inner block ends the last reference to doomed. The popup hangs on screen, the
        // separate holder, so it outlives the target and can still be tapped.
        RefPtr<Screen> doomed(Screen::create());
        screen->addChild(doomed.get());
        HttpConnect::sendHttpRequest(doomed.get(), screen, kBase + "user/a.php", &Screen::onReply, "x=1");
        ASSERT_TRUE(http->fail(0));
        frame();
        doomed->removeFromParent();
    }
    frame();
    tapOk(popupOnScreen());
    // Only the original call is on record: the tap found no living target to deliver a reply to.
    EXPECT_EQ(http->count(), 1u);
}

TEST_F(HttpConnectTest, TheWatchdogTimesOutAfterTenSecondsAndItsPopupResends) {
    QelConsoleUtil::setVisibleLog(true);
    post("user/user_check.php", "password=pw");
    LoadingLayer* overlay = overlays().at(0);
    // Keeps the overlay alive after it leaves the scene, so that its counter and its missing
    // parent can still be read.
    RefPtr<LoadingLayer> hold(overlay);
    {
        vantor::LogCapture log;
        // The watchdog counts its checks, here one per 0.01 s step: 9.98 s gives 998, and the 0.02
        // s further down brings it to the limit of 1000.
        advance(9.98f, 0.01f);
        EXPECT_TRUE(log.contains("time_out_check_count:998"));
    }
    EXPECT_EQ(popupOnScreen(), nullptr);
    EXPECT_TRUE(HttpConnect::isAcceptable());
    advance(0.02f, 0.01f);
    EXPECT_EQ(overlay->getTimeOutCheckCount(), 1000);
    EXPECT_FALSE(HttpConnect::isAcceptable());
    EXPECT_EQ(overlay->getParent(), nullptr) << "the overlay comes down";
    PopupOk* popup = popupOnScreen();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popupText(popup), "タイムアウトしました。再送信してください。");

    // The server does answer in the end, but the time-out has already closed the request, so the
    // caller gets "response NG".
    ASSERT_TRUE(http->succeed(0, "too late"));
    frame();
    EXPECT_EQ(screen->replies, std::vector<std::string>{"response NG"});

    vantor::LogCapture log;
    tapOk(popup);
    ASSERT_EQ(http->count(), 2u);
    EXPECT_EQ(http->last().body, "password=pw&" + kSuffix) << "the suffix once";
    EXPECT_EQ(http->last().tag, "2");
    EXPECT_EQ(overlays().size(), 1u) << "a new overlay";
    EXPECT_TRUE(log.contains("retransmit url:" + kBase + "user/user_check.php"));
    // The log shows the number of the request being repeated, 1, while the resend itself goes out
    // as 2.
    EXPECT_TRUE(log.contains("retransmit tag:1"));
    EXPECT_TRUE(log.contains("retransmit body:password=****&" + kSuffix));
    ASSERT_TRUE(http->succeed(1, "ok"));
    frame();
    EXPECT_EQ(screen->replies.back(), "ok");
}

TEST_F(HttpConnectTest, AnAnsweredRequestDoesNotTimeOut) {
    post("user/a.php");
    ASSERT_TRUE(http->succeed(0, "{}"));
    frame();
    // 12 s is past the 10 s limit, so a watchdog still running after the reply would have opened
    // its popup by now.
    advance(12.0f, 0.1f);
    EXPECT_EQ(popupOnScreen(), nullptr);
}

TEST_F(HttpConnectTest, TheOverlaySwallowsTouchesAndEmptiesTheSpriteFrameCacheAfterOneSecond) {
    int below = 0;
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    // Counts touches that get through to the screen below the overlay. It must stay 0 both before
    // and after the animation appears.
    listener->onTouchBegan = [&](vantor::Touch*, vantor::Event*) { return ++below > 0; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, screen);

    auto& cache = vantor::SpriteFrameCache::instance();
    ASSERT_TRUE(cache.addSpriteFramesWithFile("init/Loading/Sprite/loading.plist"));
    // Registers an existing frame under a second name to stand for a frame that the overlay does
    // not load itself.
    cache.addSpriteFrame(cache.getSpriteFrameByName("02.png"), "other_screen.png");  // another screen's frame

    post("user/a.php");
    LoadingLayer* overlay = overlays().at(0);
    vantor::TouchInjector().tap(Vec2(360, 640));
    EXPECT_EQ(below, 0);
    EXPECT_EQ(overlay->getChildrenCount(), 0u) << "draws nothing for its first second";
    advance(0.95f, 0.05f);
    EXPECT_NE(cache.getSpriteFrameByName("other_screen.png"), nullptr);
    // 0.95 s plus 0.1 s crosses the one-second mark. The overlay then empties the whole cache and
    // loads its own frames again, so any screen that looks up frames by name afterwards has to
    // reload them first.
    advance(0.1f, 0.05f);
    EXPECT_EQ(cache.getSpriteFrameByName("other_screen.png"), nullptr) << "the whole cache was emptied";
    EXPECT_NE(cache.getSpriteFrameByName("01.png"), nullptr);
    ASSERT_EQ(overlay->getChildrenCount(), 1u);
    Node* animation = overlay->getChildren().at(0);
    EXPECT_EQ(animation->getLocalZOrder(), 10000);
    EXPECT_EQ(animation->getPosition(), Vec2(360, 640));
    EXPECT_EQ(animation->getNumberOfRunningActions(), 2u) << "the endless animation and the 0.1 s growth";
    vantor::TouchInjector().tap(Vec2(360, 640));
    EXPECT_EQ(below, 0);
}

// The watchdog lives on the overlay, and the overlay needs a scene to hang on. With neither, even
// a reply after 11 s is accepted.
TEST_F(HttpConnectTest, AHolderInNoSceneGetsNoOverlayAndNoWatchdog) {
    RefPtr<Screen> loose(Screen::create());
    HttpConnect::sendHttpRequest(loose.get(), kBase + "user/a.php", &Screen::onReply, "x=1");
    EXPECT_TRUE(overlays().empty());
    advance(11.0f, 0.1f);
    ASSERT_TRUE(http->succeed(0, "fine"));
    frame();
    EXPECT_EQ(loose->replies, std::vector<std::string>{"fine"});
}

TEST_F(HttpConnectTest, AnotherHolderCarriesTheOverlayAndThePopups) {
    auto* townScene = vantor::Layer::create();
    townScene->setName("TownScene");
    scene->addChild(townScene);
    RefPtr<Screen> townLayer(Screen::create());
    townScene->addChild(townLayer.get());
    // The target receives the callback while the holder, the second argument, carries the popup.
    // The two checks on tag 901 show that it lands on townScene and not on townLayer.
    HttpConnect::sendHttpRequest(townLayer.get(), townScene, kBase + "user/a.php", &Screen::onReply, "x=1");
    ASSERT_TRUE(http->fail(0));
    frame();
    EXPECT_EQ(townLayer->replies, std::vector<std::string>{"not connect"});
    EXPECT_NE(dynamic_cast<PopupOk*>(townScene->getChildByTag(901)), nullptr);
    EXPECT_EQ(townLayer->getChildByTag(901), nullptr);
}

TEST_F(HttpConnectTest, ControlRepliesReplaceTheRunningSceneUnlessItIsTheTitle) {
    for (const std::string body : {"maintenance", "application_version_NG"}) {
        SCOPED_TRACE(body);
        // The loop keeps adding calls to the same fake client, so answers go to the newest index
        // and not to a fixed one.
        post("user/get_starting_data.php");
        ASSERT_TRUE(http->succeed(http->count() - 1, body));
        frame();
        // Read before the next frame, because the scene change that follows takes screen down with
        // its scene.
        EXPECT_EQ(screen->replies.back(), body) << "the caller sees the body";
        frame();
        EXPECT_TRUE(HttpConnect::isTitleSceneRunning());

        // At the title the same reply changes no scene.
        vantor::Scene* title = director()->getRunningScene();
        auto* titleLayer = title->getChildByName("TitleScene");
        ASSERT_NE(titleLayer, nullptr);
        RefPtr<Screen> titleScreen(Screen::create());
        // The title counts as running here, and the request is made from a screen inside it. The
        // control reply must then reach the caller without restarting the title.
        titleLayer->addChild(titleScreen.get());
        HttpConnect::sendHttpRequest(titleScreen.get(), kBase + "user/user_check.php", &Screen::onReply, "x=1");
        ASSERT_TRUE(http->succeed(http->count() - 1, body));
        frame();
        frame();
        EXPECT_EQ(titleScreen->replies, std::vector<std::string>{body});
        EXPECT_EQ(director()->getRunningScene(), title);

        // Back on an ordinary screen for the next case.
        scene = vantor::Scene::create();
        // The former scene and screen went away with the scene change, so the fixture's pointers
        // are set to new nodes before the next post.
        screen = Screen::create();
        scene->addChild(screen);
        director()->replaceScene(scene);
        frame();
    }

    // Only an accepted reply counts: a stale "maintenance" changes nothing.
    post("user/a.php");
    post("user/b.php");
    // count() - 2 is a.php, made stale by b.php. Its body is withheld as "response NG", so the
    // control word is never acted on.
    ASSERT_TRUE(http->succeed(http->count() - 2, "maintenance"));
    frame();
    frame();
    EXPECT_EQ(screen->replies.back(), "response NG");
    EXPECT_EQ(director()->getRunningScene(), scene);
}

TEST_F(HttpConnectTest, HttpConnectQelPostsWithTheSuffixTimeoutsAndCredential) {
    std::vector<std::string> got;
    // This variant takes a plain callback, and the holder is named only when the text is fetched.
    // No overlay comes up, although the path would get one from HttpConnect.
    HttpConnectQel::sendHttpRequest(kBase + "user/x.php", [&](HttpClient* c, HttpResponse* r) {
        got.push_back(HttpConnectQel::getHttpResponse(screen, c, r));
    }, "a=1");
    const auto& call = http->last();
    EXPECT_EQ(call.method, HttpRequest::Type::POST);
    EXPECT_EQ(call.body, "a=1&" + kSuffix);
    EXPECT_EQ(call.connectTimeout, 4);
    EXPECT_EQ(call.readTimeout, 6);
    EXPECT_EQ(call.headers, std::vector<std::string>{expectedHeader()});
    EXPECT_TRUE(overlays().empty());
    ASSERT_TRUE(http->fail(0, "refused"));
    frame();
    // A failed reply gives an empty text and neither the "refused" message nor a resend popup, so
    // the caller has to deal with the failure itself.
    EXPECT_EQ(got, std::vector<std::string>{""}) << "the data as text, success or not";

    HttpConnectQel::sendHttpRequest(kBase + "user/x.php", [&](HttpClient* c, HttpResponse* r) {
        got.push_back(HttpConnectQel::getHttpResponse(screen, c, r));
    }, "");
    ASSERT_TRUE(http->succeed(1, "maintenance"));
    frame();
    EXPECT_EQ(got.back(), "maintenance");
    PopupOk* popup = nullptr;
    // The popup is searched for by type among all of screen's children. If there were several, the
    // last one would be used.
    for (Node* child : screen->getChildren()) {
        if (auto* p = dynamic_cast<PopupOk*>(child)) popup = p;
    }
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 1000000);
    EXPECT_EQ(popupText(popup), "メンテナンス中です。タイトルに戻ります。");
    // The title opens only after OK is tapped, whereas HttpConnect changes the scene on the reply
    // itself.
    EXPECT_FALSE(HttpConnect::isTitleSceneRunning());
    tapOk(popup);
    frame();
    EXPECT_TRUE(HttpConnect::isTitleSceneRunning());
}

} // namespace
