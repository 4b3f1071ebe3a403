// The run loop in this process: fixed steps headless, the stopped animation, the end of a
// run (frames, requestQuit, signals) and its teardown, and what it sets up before the start.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "RunLoop.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

using namespace quillmoor::host;
using namespace vantor;

namespace {

// The frame count is what ends these runs unless the test ends them sooner; there is no script.
HostOptions headless(const std::string& dir, long frames) {
    HostOptions o;
    o.headless = true;
    o.frames = frames;
    o.writablePath = dir + "/w";
    o.assetsPath = dir;
    return o;
}

// Starts an empty scene and calls perFrame(frame number from 1, dt) in each frame's step phase.
AppStart startWith(std::function<void(int, float)> perFrame) {
    return [perFrame](const HostOptions&) {
        Director* director = Director::getInstance();
        director->runWithScene(Scene::create());
        // Made inside the start, so each run counts from its own zero. The step holds a copy of
        // the pointer, which keeps the counter and its address alive after the start returns.
        auto count = std::make_shared<int>(0);
        director->addFrameStep(count.get(), [count, perFrame](float dt) { perFrame(++*count, dt); });
        return true;
    };
}

// A scene that reports its exit and its end.
class WatchedScene : public Scene {
public:
    // The flags are set before the scene is handed out, because onExit and the destructor write
    // through them without a null check. Both bools must outlive the scene. After autorelease the
    // caller owns no reference of its own, and the scene lives on through whoever retains it, such
    // as the director.
    static WatchedScene* create(bool* exited, bool* destroyed) {
        auto* scene = new WatchedScene();
        scene->init();
        scene->exited_ = exited;
        scene->destroyed_ = destroyed;
        scene->autorelease();
        return scene;
    }
    void onExit() override {
        // The base class leaves first, so the flag means the exit has been carried out and not
        // merely begun.
        Scene::onExit();
        *exited_ = true;
    }
    ~WatchedScene() override { *destroyed_ = true; }

private:
    bool* exited_ = nullptr;
    bool* destroyed_ = nullptr;
};

} // namespace

// The intervals are compared exactly, since a headless run must hand out the constant 1/60 and not
// a measured time.
TEST(RunLoop, HeadlessFramesStepWithTheFixedInterval) {
    test::TempDir tmp;
    std::vector<float> dts;
    EXPECT_EQ(runLoop(headless(tmp.path, 5), startWith([&](int, float dt) { dts.push_back(dt); })), 0);
    ASSERT_EQ(dts.size(), 5u);
    for (float dt : dts) EXPECT_EQ(dt, 1.f / 60.f);
}

// The stop is called inside the step of frame 3 of 8. That frame is still drawn and captured,
// which gives three steps and three files, and the run still ends by itself with status 0.
TEST(RunLoop, NoFrameIsSteppedWhileTheAnimationIsStopped) {
    test::TempDir tmp;
    HostOptions o = headless(tmp.path, 8);
    o.screenshotEvery = 1;
    o.screenshotDir = tmp.path + "/shots";
    int steps = 0;
    EXPECT_EQ(runLoop(o, startWith([&](int frame, float) {
                          ++steps;
                          if (frame == 3) Director::getInstance()->stopAnimation();
                      })),
              0);
    EXPECT_EQ(steps, 3);
    // Stopped intervals still count towards --frames, but draw and capture nothing.
    EXPECT_EQ(test::filesIn(o.screenshotDir).size(), 3u);
}

// The limit of 1000 frames is far away, so two steps prove that the call in frame 2 ended the run:
// the frame is finished and no third one is stepped. All three ways out give status 0.
TEST(RunLoop, RunsEndEarlyOnRequestOrSignal) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const std::vector<Case> cases = {
        {"requestQuit", [] { requestQuit(); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever handled the signals before the run has them back afterwards.
        struct sigaction mine = {}, before = {}, after = {};
        // Ignoring SIGTERM beforehand makes two things visible: the run must put in its own
        // handler, or the raised signal would have no effect, and it must put this one back at the
        // end.
        mine.sa_handler = SIG_IGN;
        sigaction(SIGTERM, &mine, &before);
        test::TempDir tmp;
        int steps = 0;
        EXPECT_EQ(runLoop(headless(tmp.path, 1000), startWith([&](int frame, float) {
                              ++steps;
                              if (frame == 2) c.end();
                          })),
                  0);
        EXPECT_EQ(steps, 2);
        // Puts the test program's own handling back and, in the same call, reads into after what
        // the run had left in place.
        sigaction(SIGTERM, &before, &after);
        EXPECT_EQ(after.sa_handler, SIG_IGN);
    }
}

TEST(RunLoop, TheEndTearsDownDirectorSceneAndView) {
    test::TempDir tmp;
    // Taken before the run as the baseline; the same count afterwards shows that no counted object
    // made during the run is left over.
    const size_t live = Ref::liveCount();
    bool exited = false, destroyed = false;
    int result = runLoop(headless(tmp.path, 3), [&](const HostOptions&) {
        Director::getInstance()->runWithScene(WatchedScene::create(&exited, &destroyed));
        return true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(exited);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(Director::hasInstance());
    EXPECT_EQ(Ref::liveCount(), live);
}

// The scene has already been given to the director when the start returns false, so the failure
// path has to free it just as a normal end does.
TEST(RunLoop, AFailedStartEndsTheRunWithStatusOne) {
    test::TempDir tmp;
    const size_t live = Ref::liveCount();
    bool exited = false, destroyed = false;
    EXPECT_EQ(runLoop(headless(tmp.path, 3),
                      [&](const HostOptions&) {
                          Director::getInstance()->runWithScene(WatchedScene::create(&exited, &destroyed));
                          return false;
                      }),
              1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(Director::hasInstance());
    EXPECT_EQ(Ref::liveCount(), live);
    // An empty start holds nothing to call; it must give status 1 and not throw as calling an
    // empty std::function would.
    EXPECT_EQ(runLoop(headless(tmp.path, 3), AppStart()), 1);
}

TEST(RunLoop, TheStartSeesPathsFrameSizeAndTheViewToMake) {
    test::TempDir tmp;
    HostOptions o = headless(tmp.path, 2);
    // Neither folder exists yet, so the check for a directory inside the start shows that the run
    // creates the whole path first.
    o.writablePath = tmp.path + "/nested/data";
    o.width = 960;
    o.height = 1280;
    o.windowScale = 0.5f;  // a window's scale: a headless run still draws the whole logical screen
    bool started = false;
    std::string viewName;
    Size viewSize, designDuringFrames;
    // The checks in here are EXPECT and not ASSERT, because ASSERT returns without a value and
    // this lambda has to return a bool.
    int result = runLoop(o, [&](const HostOptions& given) {
        started = true;
        EXPECT_EQ(given.writablePath, o.writablePath);
        FileUtils& files = FileUtils::instance();
        EXPECT_EQ(files.getWritablePath(), tmp.path + "/nested/data/");
        EXPECT_TRUE(std::filesystem::is_directory(tmp.path + "/nested/data"));
        // The order matters: files under the writable folder's Resources are found before those of
        // the same name in the assets folder.
        EXPECT_EQ(files.getSearchPaths(),
                  (std::vector<std::string>{tmp.path + "/nested/data/Resources/", tmp.path + "/"}));
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getFrameSize(), Size(960.f, 1280.f));
        EXPECT_EQ(director->getWinSize(), Size(960.f, 1280.f));
        // The start makes the view, as the game's launch does when the director has none.
        EXPECT_EQ(director->getOpenGLView(), nullptr);
        EXPECT_EQ(GLView::getDefaultKind(), GLView::Kind::Offscreen);
        RefPtr<GLView> view(GLView::create());
        director->setOpenGLView(view.get());
        viewName = view->getViewName();
        viewSize = view->getFrameSize();
        director->runWithScene(Scene::create());
        // Read during a frame, since it is the projection in use while the run is going that
        // counts. The address of the result is just the step's first argument.
        director->addFrameStep(&designDuringFrames, [&](float) { designDuringFrames = Renderer::instance().getDesignSize(); });
        return true;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(started);
    EXPECT_EQ(viewName, "My Game");
    EXPECT_EQ(viewSize, Size(960.f, 1280.f));
    // The screen's projection spans the whole window in design units.
    EXPECT_EQ(designDuringFrames, Size(960.f, 1280.f));
    // The offscreen kind is chosen for the run only; afterwards the default is headless again, so
    // later tests in this process are not affected.
    EXPECT_EQ(GLView::getDefaultKind(), GLView::Kind::Headless);
}

// startWith makes no view, so the one found in the single frame must come from the run loop. The
// fallback "none" tells a missing view from an empty name.
TEST(RunLoop, TheHostMakesAViewWhenTheStartMadeNone) {
    test::TempDir tmp;
    std::string name;
    EXPECT_EQ(runLoop(headless(tmp.path, 1), startWith([&](int, float) {
                          GLView* view = Director::getInstance()->getOpenGLView();
                          name = view ? view->getViewName() : "none";
                      })),
              0);
    EXPECT_EQ(name, "My Game");
}

TEST(RunLoop, TheStopRunsBeforeTheDirectorGoes) {
    test::TempDir tmp;
    bool exited = false, destroyed = false;
    std::vector<std::string> seen;
    auto start = [&](const HostOptions&) {
        Director::getInstance()->runWithScene(WatchedScene::create(&exited, &destroyed));
        return true;
    };
    // Records what is still there at the moment of the stop, so the order of teardown can be read
    // from one string. Since exited is set by the scene's exit, "running" means that the exit has
    // not happened yet.
    auto stop = [&] {
        seen.push_back(std::string("stop, director ") + (Director::hasInstance() ? "there" : "gone") + ", scene " +
                       (exited ? "exited" : "running") + ", view " +
                       (Director::getInstance()->getOpenGLView() ? "there" : "gone"));
    };
    EXPECT_EQ(runLoop(headless(tmp.path, 2), start, stop), 0);
    // A single entry also shows that the stop is called once.
    EXPECT_EQ(seen, std::vector<std::string>{"stop, director there, scene running, view there"});
    EXPECT_TRUE(destroyed);

    // A failed start is stopped too: the application object it made goes away.
    seen.clear();
    EXPECT_EQ(runLoop(headless(tmp.path, 2), [](const HostOptions&) { return false; }, [&] { seen.push_back("stop"); }), 1);
    EXPECT_EQ(seen, std::vector<std::string>{"stop"});
}
