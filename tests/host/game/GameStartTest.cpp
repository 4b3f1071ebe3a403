// The game's start and stop in this process: the app-init hook makes the application,
// the server URL becomes its setting, launching runs the title scene; the Java
// activity's run-loop hook is installed when the library is opened.
#include <gtest/gtest.h>

#include "GameStart.h"
#include "HostTestSupport.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "platform/AppSettings.h"
#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "platform/JniHelper.h"

using namespace quillmoor::host;
using namespace vantor;

TEST(GameStart, TheRunLoopHookIsInstalledWhenTheLibraryOpens) {
    EXPECT_NE(JniHelper::runLoopHook(), nullptr);
}

TEST(GameStart, StartRunsTheTitleSceneThroughTheAppInitHookAndStopEndsTheApplication) {
    test::TempDir tmp;
    FileUtils::instance().setWritablePath(tmp.path);
    ASSERT_EQ(Application::getInstance(), nullptr);
    HostOptions options;
    options.serverUrl = "http://127.0.0.1:9/";

    ASSERT_TRUE(startGame(options));
    EXPECT_NE(Application::getInstance(), nullptr);
    EXPECT_EQ(AppSettings::getServerUrl(), "http://127.0.0.1:9/");
    Director* director = Director::getInstance();
    ASSERT_NE(director->getOpenGLView(), nullptr);
    Scene* scene = director->getRunningScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->getMainLayer(), nullptr);
    EXPECT_EQ(scene->getMainLayer()->getName(), "TitleScene");

    // A second start (the Java route: the application exists already) makes no other one.
    Application* app = Application::getInstance();
    EXPECT_TRUE(startGame(options));
    EXPECT_EQ(Application::getInstance(), app);

    // The scenes leave before the application ends (their avatars hand memory back to the
    // Mesh2D runtime, which the application's end disposes of): the director goes first.
    stopGame();
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_FALSE(Director::hasInstance());
    Director::resetInstance();
    AutoreleasePool::instance().drain();
    AppSettings::reset();
    FileUtils::instance().reset();
}

TEST(GameStart, WithoutAServerUrlNothingIsMade) {
    unsetenv("QUILLMOOR_SERVER_URL");
    AppSettings::reset();
    EXPECT_FALSE(startGame(HostOptions()));
    EXPECT_EQ(Application::getInstance(), nullptr);
}
