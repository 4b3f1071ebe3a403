/*
 * Launches the application through its own startup path and checks which neighbours it calls, in
 * what order, and what state they are left in. An observer records the named calls into one list
 * that the order tests compare whole; the other tests look at the singletons and settings
 * directly. Much of that state is process-wide, so the fixture puts it back before and after every
 * test, and the test that launches repeatedly does the same between rounds. The remaining tests
 * cover background and foreground switching, the single application object, address settings with
 * their environment fallback, and the nesting count of the model runtime.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "AppDelegate.h"
#include "ClassesTestSupport.h"
#include "Mesh2D.h"
#include "Tools/SaveData.h"
#include "framework/Mesh2DFramework.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "mesh2d_platform/PlatformManager.h"
#include "net/HostManager.h"
#include "platform/AppSettings.h"
#include "platform/GLView.h"
#include "platform/JniHelper.h"
#include "platform/StartupCalls.h"
#include "sdkbox/PluginFacebook.h"
#include "ss/SS5Player.h"
#include "util/UtDebug.h"

using classestest::GameTest;
using vantor::AudioEngine;
using vantor::LogCapture;

namespace {

// Ends in a slash, so the host name after a launch equals it unchanged. An address without one
// gets a slash added, as the environment test below shows with "/api".
constexpr const char* kServer = "http://127.0.0.1:8080/quillmoor/";

class StartupTest : public GameTest {
public:
    // The order matters: resetNeighbours() clears the settings, so the server address has to be
    // set after it. The observer goes in last, which keeps the calls made by the reset itself out
    // of the recorded list.
    void SetUp() override {
        GameTest::SetUp();
        resetNeighbours();
        AppSettings::setServerUrl(kServer);
        StartupCalls::setObserver([this](const std::string& call) { calls.push_back(call); });
    }
    void TearDown() override {
        // The application goes first, while the neighbours it disposes are still in the state the
        // test left. The observer captures this fixture, so it must be removed before the fixture
        // is destroyed.
        vantor::Application::shutdown();
        StartupCalls::setObserver(nullptr);
        resetNeighbours();
        GameTest::TearDown();
    }
    // Static and free of fixture members, because it runs from SetUp(), from TearDown() and
    // between the rounds of the extension test. It clears the settings too, so a caller that
    // launches afterwards must set the server address again.
    static void resetNeighbours() {
        // An application destroyed without a launch stops a runtime it never started
        // (the start count goes to -1), so the count starts over for every case.
        mesh2d::Mesh2D::resetForTest();
        mesh2d::DrawParam_OpenGLES2::setExtShaderMode(false, false);
        sdkbox::PluginFacebook::reset();
        ss::SS5Manager::getInstance()->releaseEffectBuffer();
        HostManager::resetInstance();
        AppSettings::reset();
        vantor::GLView::setHeadlessExtensions(nullptr);
    }
    /// Makes the application through the app-init hook and launches it.
    vantor::Application* launch() {
        // The hook hands back the current application if there is one. A test that wants a second,
        // fresh launch therefore has to call shutdown() first.
        vantor::Application* app = vantor::Application::appInit();
        EXPECT_NE(dynamic_cast<AppDelegate*>(app), nullptr);
        EXPECT_TRUE(app->launch());
        return app;
    }
    // Recorded calls in the order they happened. Tests clear it when only the calls after a
    // certain point matter.
    std::vector<std::string> calls;
};

TEST_F(StartupTest, FinishLaunchingCallsItsNeighboursInOrder) {
    vantor::GLView::setHeadlessExtensions("GL_OES_rgb8_rgba8 GL_NV_shader_framebuffer_fetch GL_EXT_blend_minmax ");
    // Empty before the launch, which proves that the host name checked at the end was put there by
    // the launch.
    EXPECT_EQ(HostManager::getInstance()->getHostName(), "");
    launch();
    // The whole list is compared, so a missing, extra or moved call fails. The order carries real
    // dependencies: the view is created before its extensions are read, and those decide whether
    // the shader mode call appears at all.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "GLView::setGLContextAttrs",
                         "Director::getOpenGLView",
                         "GLView::create(My Game)",
                         "Director::setDisplayStats(false)",
                         "Director::setAnimationInterval",
                         "Director::setDesignResolutionSize(720, 1280, FIXED_HEIGHT)",
                         "mesh2d::Mesh2D::init",
                         "Mesh2DFramework::setPlatformManager",
                         "ss::SS5Manager::createEffectBuffer(1024)",
                         "GLView::getGLExtensions",
                         "DrawParam_OpenGLES2::setExtShaderMode(true, true)",
                         "sdkbox::PluginFacebook::init",
                         "HostManager::setHostName",
                         "TitleScene::createScene",
                         "Director::runWithScene",
                     }));

    // What each call left behind.
    const vantor::GLContextAttrs attrs = vantor::GLView::getGLContextAttrs();
    // Red, green, blue, alpha, depth and stencil bits, in that order on both sides. A vector lets
    // one check report all six values.
    EXPECT_EQ(std::vector<int>({attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits, attrs.depthBits,
                                attrs.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
    // An assertion rather than an expectation, since the next line dereferences the view.
    ASSERT_NE(director()->getOpenGLView(), nullptr);
    EXPECT_EQ(director()->getOpenGLView()->getViewName(), "My Game");
    EXPECT_FALSE(director()->isDisplayStats());
    EXPECT_EQ(director()->getAnimationInterval(), 1.0f / 60.0f);
    EXPECT_EQ(director()->getDesignResolutionSize(), vantor::Size(720, 1280));
    EXPECT_EQ(mesh2d::Mesh2D::getInitCount(), 1);
    EXPECT_NE(mesh2d::framework::Mesh2DFramework::getPlatformManager(), nullptr);
    EXPECT_EQ(ss::SS5Manager::getInstance()->getEffectBufferSize(), 1024);
    EXPECT_TRUE(mesh2d::DrawParam_OpenGLES2::isExtShaderMode());
    EXPECT_TRUE(mesh2d::DrawParam_OpenGLES2::isExtPAShaderMode());
    EXPECT_TRUE(sdkbox::PluginFacebook::isInitialized());
    EXPECT_EQ(HostManager::getInstance()->getHostName(), kServer);
    vantor::Scene* scene = director()->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getMainLayer(), nullptr);
    EXPECT_EQ(scene->getMainLayer()->getName(), "TitleScene");
    EXPECT_EQ(scene->getMainLayer()->getPosition(), vantor::Vec2(0, 0));
}

// The name counts only when a blank follows it directly. In "GL_NV_shader_framebuffer_fetch_ext "
// an underscore follows, so it is no match, and a name that ends the string without a blank is
// none either.
TEST_F(StartupTest, FramebufferFetchNeedsTheNameWithItsTrailingBlank) {
    struct Case {
        const char* extensions;  // null: the view answers null
        bool switches;
    };
    const std::vector<Case> cases = {
        {nullptr, false},
        {"", false},
        {"GL_OES_depth24 GL_NV_shader_framebuffer_fetch", false},  // last entry, no blank
        {"GL_NV_shader_framebuffer_fetch ", true},
        {"GL_OES_depth24 GL_NV_shader_framebuffer_fetch GL_OES_x ", true},
        {"GL_NV_shader_framebuffer_fetch_ext GL_OES_x ", false},
        {"GL_EXT_shader_framebuffer_fetch ", false},
    };
    // Each case is checked twice: on the helper alone, then through a full launch that reads the
    // same string from the view. This also proves that a null extension string does not stop the
    // launch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(null)");
        EXPECT_EQ(AppDelegate::hasFramebufferFetch(c.extensions), c.switches);
        vantor::GLView::setHeadlessExtensions(c.extensions);
        // Drops what SetUp() or the previous round's shutdown and reset recorded, since the
        // observer stays installed during the loop.
        calls.clear();
        launch();
        const bool called = std::find(calls.begin(), calls.end(), "DrawParam_OpenGLES2::setExtShaderMode(true, true)") !=
                            calls.end();
        EXPECT_EQ(called, c.switches);
        EXPECT_EQ(mesh2d::DrawParam_OpenGLES2::isExtShaderMode(), c.switches);
        // Shutdown comes first so that the next launch() makes a new application instead of
        // getting this one. The address is set last because resetNeighbours() clears it, and
        // without it the next round would launch with no configured server.
        vantor::Application::shutdown();
        vantor::Director::resetInstance();
        resetNeighbours();
        AppSettings::setServerUrl(kServer);
    }
}

TEST_F(StartupTest, BackgroundAndForeground) {
    // QM_BINARY_DIR must be set in the environment, because a std::string cannot be built from the
    // null pointer getenv() gives for a missing variable.
    const std::string assets = std::string(std::getenv("QM_BINARY_DIR")) + "/assets/";
    vantor::Application* app = launch();
    AudioEngine::instance().playBackgroundMusic(assets + "init/SE/popup.mp3", true);
    const unsigned effect = AudioEngine::instance().playEffect(assets + "init/SE/button.mp3");
    // An id of 0 would mean that no effect was started, and the state checks below would then say
    // nothing.
    ASSERT_NE(effect, 0u);
    const auto flushes = vantor::KeyValueStore::instance().flushCount();
    calls.clear();

    // Called twice on purpose. The handler does not remember that it is already in the background,
    // so the second call repeats all four steps and flushes the store again, hence two more
    // flushes.
    app->applicationDidEnterBackground();
    app->applicationDidEnterBackground();
    EXPECT_EQ(vantor::KeyValueStore::instance().flushCount(), flushes + 2);
    EXPECT_TRUE(SaveData::loadBool("background_flg"));
    EXPECT_FALSE(director()->isAnimating());
    EXPECT_EQ(AudioEngine::instance().getBackgroundMusicState(), AudioEngine::State::Paused);
    EXPECT_EQ(AudioEngine::instance().getEffectState(effect), AudioEngine::State::Paused);
    const uint64_t frames = director()->getTotalFrames();
    // Drives the loop by hand: with the animation stopped, even a direct call must not count a
    // frame.
    director()->mainLoop(1.f / 60.f);
    EXPECT_EQ(director()->getTotalFrames(), frames);  // no frames in the background

    // One call is enough to undo two background calls, so pausing is not counted or nested.
    app->applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(AudioEngine::instance().getBackgroundMusicState(), AudioEngine::State::Playing);
    EXPECT_EQ(AudioEngine::instance().getEffectState(effect), AudioEngine::State::Playing);
    EXPECT_TRUE(SaveData::loadBool("background_flg"));  // not changed by coming back

    // The flag is saved last, after sound and animation have stopped. The full expectation is
    // these four calls twice and then the three foreground calls, eleven in all.
    const std::vector<std::string> background = {"AudioEngine::pauseBackgroundMusic", "AudioEngine::pauseAllEffects",
                                                  "Director::stopAnimation", "SaveData::saveBool(background_flg, true)"};
    std::vector<std::string> expected = background;
    expected.insert(expected.end(), background.begin(), background.end());
    expected.insert(expected.end(),
                    {"Director::startAnimation", "AudioEngine::resumeBackgroundMusic", "AudioEngine::resumeAllEffects"});
    EXPECT_EQ(calls, expected);
}

TEST_F(StartupTest, ExactlyOneApplicationAndShutdownDisposesTheRuntime) {
    vantor::Application* first = launch();
    EXPECT_EQ(vantor::Application::appInit(), first);
    EXPECT_EQ(vantor::Application::getInstance(), first);
    {
        LogCapture capture;
        // Lives only to the end of this block. Its destructor disposes the runtime although it
        // never launched, which takes the start count from 1 to 0.
        AppDelegate second;  // refused: the first stays the application
        EXPECT_TRUE(capture.contains("Assert failed"));
        EXPECT_EQ(vantor::Application::getInstance(), first);
    }
    // (The refused one disposed the runtime once on its way out; start it again.)
    mesh2d::Mesh2D::init(nullptr);
    // The count must be back at 1, as a launch leaves it, or the shutdown below would not bring it
    // to 0.
    ASSERT_EQ(mesh2d::Mesh2D::getInitCount(), 1);

    // Removes the calls of the launch and of the refused application, so that the list below holds
    // the shutdown alone.
    calls.clear();
    vantor::Application::shutdown();
    EXPECT_EQ(calls, std::vector<std::string>{"mesh2d::Mesh2D::dispose"});
    EXPECT_EQ(mesh2d::Mesh2D::getInitCount(), 0);
    EXPECT_EQ(vantor::Application::getInstance(), nullptr);
    EXPECT_EQ(director()->getOpenGLView(), nullptr);
}

TEST_F(StartupTest, TheLoadEntrysHookMakesTheOneApplication) {
    // Installed when the library is opened, for the Java side's load entry to call.
    vantor::JniHelper::AppInitHook hook = vantor::JniHelper::appInitHook();
    ASSERT_NE(hook, nullptr);
    // The fixture creates no application by itself, so the one found after the hook ran must come
    // from the hook.
    ASSERT_EQ(vantor::Application::getInstance(), nullptr);
    hook(nullptr);
    vantor::Application* app = vantor::Application::getInstance();
    EXPECT_NE(dynamic_cast<AppDelegate*>(app), nullptr);
    // A repeated load must keep the existing object; the pointer comparison below would catch a
    // replacement.
    hook(nullptr);
    EXPECT_EQ(vantor::Application::getInstance(), app);
}

TEST_F(StartupTest, TheServerUrlIsASettingWithTheEnvironmentAsFallback) {
    // Clears the address stored by SetUp(), because the environment is only the fallback for an
    // empty setting.
    AppSettings::reset();
    ASSERT_EQ(::setenv(AppSettings::kServerUrlVariable, "http://127.0.0.1:9000/api", 1), 0);
    launch();
    EXPECT_EQ(HostManager::getInstance()->getHostName(), "http://127.0.0.1:9000/api/");
    ::unsetenv(AppSettings::kServerUrlVariable);

    AppSettings::setServerUrl("http://host.example/");
    EXPECT_EQ(AppSettings::getServerUrl(), "http://host.example/");
    // With the variable already unset and the setting cleared, nothing is left to answer with, so
    // the result is an empty string.
    AppSettings::reset();
    EXPECT_EQ(AppSettings::getServerUrl(), "");
}

TEST_F(StartupTest, TheWebSiteAddressIsTheHostsOptionElseTheEnvironmentKeptAsGiven) {
    AppSettings::reset();
    ::unsetenv(AppSettings::kWebSiteUrlVariable);
    EXPECT_EQ(AppSettings::getWebSiteUrl(), "") << "none of either";
    ASSERT_EQ(::setenv(AppSettings::kWebSiteUrlVariable, "https://site.example/top", 1), 0);
    EXPECT_EQ(AppSettings::getWebSiteUrl(), "https://site.example/top") << "no slash is added to a shared link";
    AppSettings::setWebSiteUrl("http://127.0.0.1:8/");
    EXPECT_EQ(AppSettings::getWebSiteUrl(), "http://127.0.0.1:8/") << "the host's option wins";
    // Clears only the stored option. The environment variable is still set, so its value shows
    // through again.
    AppSettings::reset();
    EXPECT_EQ(AppSettings::getWebSiteUrl(), "https://site.example/top");
    ::unsetenv(AppSettings::kWebSiteUrlVariable);
    EXPECT_EQ(AppSettings::getServerUrl(), "") << "a setting of its own";
}

TEST_F(StartupTest, HostManagerIsOneObjectThatOutlivesThePool) {
    HostManager* host = HostManager::getInstance();
    EXPECT_EQ(host->getHostName(), "");
    // Draining releases what the pool still holds. The same pointer with a count of exactly 1
    // afterwards shows that the singleton keeps its own reference and does not depend on the pool.
    vantor::AutoreleasePool::instance().drain();
    EXPECT_EQ(HostManager::getInstance(), host);
    EXPECT_EQ(host->getReferenceCount(), 1u);
    host->setHostName("http://a/");
    EXPECT_EQ(HostManager::getInstance()->getHostName(), "http://a/");
}

TEST_F(StartupTest, TheModelRuntimeStartsNest) {
    LogCapture capture;
    // Sends the runtime's own messages to the log that the capture reads. It has to come before
    // the first dispose(), whose message is the first one expected.
    PlatformManager::routeRuntimeLog();
    mesh2d::Mesh2D::dispose();      // no matching start: the count goes to -1
    mesh2d::Mesh2D::init(nullptr);  // back to 0: refused
    mesh2d::Mesh2D::init(nullptr);  // 1: started
    mesh2d::Mesh2D::init(nullptr);  // 2: nested
    mesh2d::Mesh2D::dispose();
    mesh2d::Mesh2D::dispose();  // 0: stopped
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.tag, "mesh2d");
        lines.push_back(line.text);
    }
    // Six calls give four messages, because the real start (count 1) and the real stop (count 0)
    // do not log a skip. The first dispose() that follows the nested start only lowers the count
    // from 2 to 1, and its message names that 1.
    const char* const expected[] = {"Mesh2D::dispose() skipped , already disposed.", "Mesh2D::init() skipped , wrong init count.",
                                    "Mesh2D::init() skipped , already initialized.", "Mesh2D::dispose() skipped , init count:1."};
    ASSERT_EQ(lines.size(), 4u);
    // Looks for the expected text inside the line, so whatever the runtime puts around it does not
    // matter.
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
    EXPECT_EQ(mesh2d::Mesh2D::getInitCount(), 0);
    // Removes the sink again, so that runtime messages of later tests are not routed through it.
    mesh2d::UtDebug::setLogSink(nullptr);
}

} // namespace
