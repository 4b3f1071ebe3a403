#include "RunLoop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "ReplayScript.h"
#include "WindowInput.h"
#include "WindowScale.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Ref.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace quillmoor::host {

using namespace vantor;
using Clock = std::chrono::steady_clock;

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;
std::atomic<bool> g_quitRequested{false};

void onSignal(int) { g_quitSignal = 1; }

bool quitWanted() { return g_quitSignal != 0 || g_quitRequested.load(); }

// SIGINT and SIGTERM end the loop cleanly for the length of a run; whatever handled
// them before (the JVM, when the activity runs us) gets them back afterwards.
class QuitSignals {
public:
    QuitSignals() {
        struct sigaction action = {};
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~QuitSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    struct sigaction oldInt_ = {};
    struct sigaction oldTerm_ = {};
};

void say(const std::string& line) {
    std::printf("quillmoor-host: %s\n", line.c_str());
    std::fflush(stdout);
}

void complain(const std::string& line) {
    std::fprintf(stderr, "quillmoor-host: %s\n", line.c_str());
    std::fflush(stderr);
}

// The window's pixel size: the logical size at the chosen scale, or scaled down (never
// up) to fit the screen's usable area when none was chosen.
Size windowSizeFor(const HostOptions& o) {
    const Size logical(static_cast<float>(o.width), static_cast<float>(o.height));
    Size usable;
    if (o.windowScale <= 0.f && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        SDL_Rect bounds;
        if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) {
            usable = Size(static_cast<float>(bounds.w), static_cast<float>(bounds.h));
        }
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return scaledWindowSize(logical, windowScale(logical, o.windowScale, usable));
}

// Chooses the view the start makes with GLView::create().
void chooseView(const HostOptions& o) {
    if (o.headless) {
        GLView::setDefaultKind(GLView::Kind::Offscreen);
        GLView::setDefaultFrameSize(Size(static_cast<float>(o.width), static_cast<float>(o.height)));
    } else {
        GLView::setDefaultKind(GLView::Kind::Window);
        GLView::setDefaultFrameSize(windowSizeFor(o));
    }
}

// Says what the run draws into; false when it is not what was asked for.
bool checkView(const HostOptions& o, GLView* view) {
    const int w = static_cast<int>(view->getFrameSize().width), h = static_cast<int>(view->getFrameSize().height);
    switch (view->getKind()) {
    case GLView::Kind::Window:
        say(formatString("window %dx%d (logical %dx%d)", w, h, o.width, o.height));
        return !o.headless;
    case GLView::Kind::Offscreen:
        say(formatString("headless, drawing offscreen with EGL at %dx%d", w, h));
        return o.headless;
    case GLView::Kind::Headless:
        if (!o.headless) return false;
        // Without a context the renderer never hears of a framebuffer: screenshots still
        // come out at the logical size, transparent.
        Renderer::instance().setFramebufferSize(o.width, o.height);
        say(formatString("headless without GL (no EGL context) at %dx%d", o.width, o.height));
        return true;
    }
    return false;
}

std::string screenshotPath(const std::string& dir, long frame) {
    return formatString("%s/frame-%06ld.png", dir.c_str(), frame);
}

// Everything a run sets up, torn down in reverse order whichever way the run ends.
struct RunState {
    AppStop stop;
    bool started = false;
    RefPtr<GLView> view;
    GLView::Kind oldKind = GLView::getDefaultKind();

    ~RunState() {
        if (started && stop) stop();
        // The director holds the scenes and only a plain pointer to the view: scenes go
        // first (their exit may still draw or touch the view), then the view and its
        // context, then whatever the teardown autoreleased.
        if (Director::hasInstance()) {
            Director::getInstance()->setOpenGLView(nullptr);
            Director::resetInstance();
        }
        view.reset();
        AutoreleasePool::instance().drain();
        Renderer::instance().reset();
        GLView::setDefaultKind(oldKind);
        GLView::setDefaultFrameSize(Size(720.f, 1280.f));
    }
};

} // namespace

void requestQuit() { g_quitRequested.store(true); }

int runLoop(const HostOptions& o, const AppStart& start, const AppStop& stop) {
    g_quitSignal = 0;
    g_quitRequested.store(false);
    QuitSignals signals;

    FileUtils& files = FileUtils::instance();
    files.setWritablePath(o.writablePath);
    const std::string writable = files.getWritablePath();
    if (!std::filesystem::is_directory(writable)) {
        complain("cannot create the writable folder " + o.writablePath);
        return 1;
    }
    files.setSearchPaths({writable + "Resources/", o.assetsPath});
    if (!std::filesystem::is_directory(o.assetsPath)) complain("warning: no asset folder at " + o.assetsPath);
    if (!o.screenshotDir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshotDir, ec);
        if (!std::filesystem::is_directory(o.screenshotDir)) {
            complain("cannot create the screenshot folder " + o.screenshotDir);
            return 1;
        }
        say(formatString("a screenshot every %ld frames goes to %s", o.screenshotEvery,
                         std::filesystem::absolute(o.screenshotDir).c_str()));
    }

    std::unique_ptr<ReplayPlayer> player;
    if (!o.scriptPath.empty()) {
        std::ifstream in(o.scriptPath, std::ios::binary);
        if (!in) {
            complain("cannot read the script " + o.scriptPath);
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScriptParse parsed = parseReplayScript(text);
        if (!parsed.ok) {
            complain(o.scriptPath + ": " + parsed.error);
            return 1;
        }
        say(formatString("playing the script %s (%zu commands)", o.scriptPath.c_str(), parsed.commands.size()));
        player = std::make_unique<ReplayPlayer>(
            std::move(parsed.commands), o.screenshotDir,
            [&renderer = Renderer::instance()](const std::string& path, std::function<void()> written) {
                renderer.captureScreen(path, [written](bool ok, const std::string& shot) {
                    if (ok) say("screenshot: " + shot);
                    else complain("screenshot failed: " + shot);
                    written();
                });
            },
            [](const std::string& line) { say(line); });
        player->setMarksDir(o.marksDir);
    }

    RunState run;
    run.stop = stop;
    Director* director = Director::getInstance();
    director->setFrameSize(static_cast<float>(o.width), static_cast<float>(o.height));
    chooseView(o);

    run.started = true;
    if (!start || !start(o)) {
        complain("the start-up failed");
        return 1;
    }
    if (!director->getOpenGLView()) director->setOpenGLView(GLView::create());
    run.view = director->getOpenGLView();
    if (!checkView(o, run.view.get())) {
        complain("no window could be opened (no display?); use --headless");
        return 1;
    }

    Renderer& renderer = Renderer::instance();
    WindowInput input;
    long frame = 0;
    int failedShots = 0;
    Clock::time_point deadline = Clock::now();
    Clock::time_point lastStep{};
    bool stepped = false;  // a frame was stepped since the animation last (re)started

    while (!quitWanted()) {
        for (const ViewEvent& event : run.view->pollEvents()) {
            if (!input.handle(event, run.view->getFrameSize())) requestQuit();
        }
        if (quitWanted()) break;

        const float interval = director->getAnimationInterval() > 0.f ? director->getAnimationInterval() : 1.f / 60.f;
        ++frame;
        if (director->isAnimating()) {
            const Clock::time_point now = Clock::now();
            float dt = interval;
            if (!o.headless && stepped) dt = std::chrono::duration<float>(now - lastStep).count();
            lastStep = now;
            stepped = true;

            // The projection spans the window in design units (wider than 720 on a wide frame).
            if (!(renderer.getDesignSize() == director->getWinSize())) renderer.setDesignSize(director->getWinSize());
            if (o.screenshotEvery > 0 && frame % o.screenshotEvery == 0) {
                renderer.captureScreen(screenshotPath(o.screenshotDir, frame),
                                       [&failedShots](bool ok, const std::string& path) {
                                           if (ok) {
                                               say("screenshot: " + path);
                                           } else {
                                               ++failedShots;
                                               complain("screenshot failed: " + path);
                                           }
                                       });
            }
            const bool scriptOver = player && !player->beforeFrame(dt);
            director->mainLoop(dt);
            run.view->swapBuffers();
            // The frame after the last command still runs, so its screenshot is taken.
            if (scriptOver) break;
        } else {
            stepped = false;
        }
        if (o.frames > 0 && frame >= o.frames) break;

        // Sleep to the next frame; after falling more than a frame behind, start afresh
        // instead of rushing frames to catch up.
        const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(interval));
        deadline += step;
        const Clock::time_point now = Clock::now();
        if (deadline + step < now) deadline = now;
        std::this_thread::sleep_until(deadline);
    }
    if (quitWanted()) say("quit");
    say(formatString("%ld frames", frame));
    if (player && player->failed()) {
        complain(player->failure());
        return 1;
    }
    if (player && !player->finished()) {
        complain("the run ended before the script did");
        return 1;
    }
    return failedShots > 0 ? 1 : 0;
}

int runHost(const std::vector<std::string>& args, const AppStart& start, const AppStop& stop,
            const std::string& program) {
    ParseResult parsed = parseHostOptions(args);
    if (parsed.help) {
        std::fputs(usage(program).c_str(), stdout);
        return 0;
    }
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\n%s", program.c_str(), parsed.error.c_str(), usage(program).c_str());
        return 2;
    }
    return runLoop(parsed.options, start, stop);
}

} // namespace quillmoor::host
