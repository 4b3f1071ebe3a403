// The web view and the video player through their test hooks: what the screen asked
// for is recorded, and the page's or player's side is played by the test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "ui/VideoPlayer.h"
#include "ui/WebView.h"

using namespace vantor;

namespace {

// Drives a web view and a video player by playing the page's or the player's side, then compares
// the recorded events, counters, state and log lines with what was expected. The web view tests
// put their callbacks into one ordered list of tagged strings, so a wrong order fails as well as a
// missing call. Loads stay unanswered unless auto-load is on, and then they play when a frame
// runs. The two removal tests let a frame pass first, so that the scene holds the last reference.
class WebViewTest : public enginetest::EngineTest {
protected:
    void TearDown() override {
        // The switch is static and would outlive the test that turned it on, leaving later tests
        // with loads that answer themselves.
        WebView::setAutoLoad(false);
        EngineTest::TearDown();
    }
    // Wires the three callbacks into one log; should-start answers allow.
    void record(WebView* view, bool allow = true) {
        // The flag is captured by value because the callback runs after this method has returned.
        // Returning false refuses the page.
        view->setOnShouldStartLoading([this, allow](WebView*, const std::string& url) {
            events.push_back("start:" + url);
            return allow;
        });
        view->setOnDidFinishLoading([this](WebView*, const std::string& url) { events.push_back("finish:" + url); });
        view->setOnJSCallback([this](WebView*, const std::string& url) { events.push_back("js:" + url); });
    }
    std::vector<std::string> events;
};

TEST_F(WebViewTest, NavigationsGoToTheSchemeCallbackOrAreAskedFor) {
    struct Case {
        const char* name;
        std::string scheme;  // "" keeps the default
        bool allow;
        std::string url;
        bool loaded;
        std::vector<std::string> events;
    };
    // Each row expects exactly one event: a matching scheme reaches the JS callback without a
    // should-start question, and any other address is asked for. The match ignores case but takes
    // the whole scheme, so "ccjsx" is a page. Once "app" is set it replaces the default, and
    // "ccjs" becomes an ordinary page too.
    const std::vector<Case> cases = {
        {"page allowed", "", true, "http://host/user/index.php?p=page__info", true,
         {"start:http://host/user/index.php?p=page__info"}},
        {"page refused", "", false, "http://host/a", false, {"start:http://host/a"}},
        {"ccjs goes to the callback whole", "", true, "ccjs://openUrl:www.example.jp/x", false,
         {"js:ccjs://openUrl:www.example.jp/x"}},
        {"scheme without case", "", true, "CCJS://goBack", false, {"js:CCJS://goBack"}},
        {"a look-alike is a page", "", true, "ccjsx://goBack", true, {"start:ccjsx://goBack"}},
        {"another scheme set", "app", true, "ccjs://reload", true, {"start:ccjs://reload"}},
        {"the set scheme", "app", true, "app://reload", false, {"js:app://reload"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture, so events of the previous row would otherwise count
        // against this one.
        events.clear();
        WebView* view = WebView::create();
        EXPECT_EQ(view->getJavascriptInterfaceScheme(), "ccjs");
        if (!c.scheme.empty()) view->setJavascriptInterfaceScheme(c.scheme);
        record(view, c.allow);
        EXPECT_EQ(view->simulateNavigation(c.url), c.loaded);
        // The view is new in each row, so a refused or intercepted address leaves its URL empty.
        EXPECT_EQ(view->getURL(), c.loaded ? c.url : "");
        EXPECT_EQ(events, c.events);
    }
}

TEST_F(WebViewTest, LoadsAreRecordedAndAnsweredOnlyByThePageSide) {
    LogCapture logs;
    WebView* view = WebView::create();
    RefPtr<WebView> keep(view);  // outlives the frames below
    record(view);
    view->loadURL("http://host/help.php");
    frames(2);
    EXPECT_TRUE(events.empty()) << "without auto-load nothing answers a load";
    EXPECT_EQ(view->getLoadRequests(), (std::vector<std::string>{"http://host/help.php"}));
    EXPECT_TRUE(logs.contains("WebView: load http://host/help.php"));

    // The page's two steps are played separately: the navigation brings only the start event, and
    // the finish event needs its own call.
    view->simulateNavigation("http://host/help.php");
    view->simulateFinishLoading("http://host/help.php");
    EXPECT_EQ(events, (std::vector<std::string>{"start:http://host/help.php", "finish:http://host/help.php"}));
    EXPECT_EQ(view->getURL(), "http://host/help.php");
}

TEST_F(WebViewTest, AutoLoadPlaysTheLoadInTheNextFrame) {
    WebView::setAutoLoad(true);
    WebView* allowed = WebView::create();
    allowed->setName("a");
    record(allowed);
    allowed->loadURL("http://host/a");
    EXPECT_TRUE(events.empty()) << "nothing inside loadURL itself";
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start:http://host/a", "finish:http://host/a"}));

    events.clear();
    WebView* refused = WebView::create();
    record(refused, false);
    refused->loadURL("http://host/b");
    // This second load is queued behind a refused one. The refusal ends the first load without a
    // finish event but does not stop the second, and one frame plays both.
    refused->loadURL("ccjs://goBack");
    frames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"start:http://host/b", "js:ccjs://goBack"}));

    // A view gone before its frame plays nothing.
    events.clear();
    WebView* gone = WebView::create();
    record(gone);
    gone->loadURL("http://host/c");
    // The extra reference carries the view through the drain, so the release below drops the last
    // one and the view dies with its load still waiting.
    gone->retain();
    AutoreleasePool::instance().drain();
    gone->release();
    frames(1);
    EXPECT_TRUE(events.empty());
}

TEST_F(WebViewTest, WhatTheScreenSetIsReadable) {
    auto* scene = runScene();
    WebView* view = WebView::create();
    // The list must hold exactly this view, so a view left alive by an earlier test would fail
    // here.
    EXPECT_EQ(WebView::liveWebViews(), std::vector<WebView*>{view});
    view->setContentSize(Size(620.f, 900.f - 108.f));
    view->setPosition(310.f, 396.f);
    view->setScalesPageToFit(true);
    view->setVisible(false);
    view->setVisible(true);
    view->goForward();
    view->reload();
    view->reload();
    scene->addChild(view, 1);
    EXPECT_EQ(view->getContentSize(), Size(620.f, 792.f));
    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_EQ(view->getVisibilityChanges(), (std::vector<bool>{false, true}));
    EXPECT_EQ(view->getGoForwardCount(), 1);
    EXPECT_EQ(view->getReloadCount(), 2);

    // A callback may remove the view from its parent.
    WeakRef<WebView> weak(view);
    view->setOnJSCallback([](WebView* v, const std::string&) { v->removeFromParent(); });
    // The frame lets the autorelease pool give up its reference. Without it the view would survive
    // its removal and the weak reference would still be alive.
    frames(1);
    view->simulateNavigation("ccjs://goBack");
    EXPECT_FALSE(weak.alive());
    EXPECT_TRUE(WebView::liveWebViews().empty());
}

class VideoPlayerTest : public enginetest::EngineTest {};

TEST_F(VideoPlayerTest, ReportsMoveTheStateAndReachTheListener) {
    struct Case {
        VideoPlayer::EventType event;
        VideoPlayer::State state;
    };
    // One player goes through the rows in order. COMPLETED and STOPPED both end in the STOPPED
    // state, so the last row changes no state, yet the listener must still hear it.
    const std::vector<Case> cases = {
        {VideoPlayer::EventType::PLAYING, VideoPlayer::State::PLAYING},
        {VideoPlayer::EventType::PAUSED, VideoPlayer::State::PAUSED},
        {VideoPlayer::EventType::PLAYING, VideoPlayer::State::PLAYING},
        {VideoPlayer::EventType::COMPLETED, VideoPlayer::State::STOPPED},
        {VideoPlayer::EventType::STOPPED, VideoPlayer::State::STOPPED},
    };
    VideoPlayer* player = VideoPlayer::create();
    std::vector<VideoPlayer::EventType> heard;
    player->addEventListener([&](Ref* sender, VideoPlayer::EventType e) {
        EXPECT_EQ(sender, player);
        heard.push_back(e);
    });
    std::vector<VideoPlayer::EventType> sent;
    for (const Case& c : cases) {
        player->simulateEvent(c.event);
        sent.push_back(c.event);
        EXPECT_EQ(player->getState(), c.state);
    }
    EXPECT_EQ(heard, sent);
}

TEST_F(VideoPlayerTest, PlayAndStopFollowTheSource) {
    LogCapture logs;
    VideoPlayer* player = VideoPlayer::create();
    // With no source, play is neither counted nor moves the state, and the stop that follows is
    // not counted either.
    player->play();
    EXPECT_EQ(player->getPlayCount(), 0) << "nothing to play yet";
    EXPECT_EQ(player->getState(), VideoPlayer::State::IDLE);
    player->stop();
    EXPECT_EQ(player->getStopCount(), 0);

    player->setContentSize(Size(720.f, 1000.f));
    player->setKeepAspectRatioEnabled(true);
    // The file name is set first so that the URL has something to replace.
    player->setFileName("movie/local.mp4");
    player->setURL("http://host/movie/1.mp4");
    EXPECT_EQ(player->getFileName(), "") << "a URL replaces a file";
    player->play();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(player->getPlayCount(), 1);
    EXPECT_TRUE(player->isKeepAspectRatioEnabled());
    EXPECT_TRUE(logs.contains("VideoPlayer: play http://host/movie/1.mp4"));
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->getStopCount(), 1);
    EXPECT_EQ(player->getState(), VideoPlayer::State::STOPPED);
}

TEST_F(VideoPlayerTest, AListenerMayRemoveThePlayer) {
    auto* scene = runScene();
    VideoPlayer* player = VideoPlayer::create();
    scene->addChild(player, 1);
    // As with the web view, the pool's reference has to go first, or the removal in the listener
    // would not destroy the player.
    frames(1);
    WeakRef<VideoPlayer> weak(player);
    int calls = 0;
    // The count is raised before the removal, because the player and this listener may be gone
    // once the scene lets go. Nothing here may touch the player afterwards.
    player->addEventListener([&](Ref*, VideoPlayer::EventType) {
        ++calls;
        player->removeFromParent();
    });
    player->simulateEvent(VideoPlayer::EventType::COMPLETED);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(weak.alive());
}

} // namespace
