// The model viewer on the engine, headless: its manager's runtime start and the platform
// manager it borrows and gives back, a model set written by the fixture writer, face
// drags and taps through the real touch dispatch, walking between the facing files, and
// the per-frame update in the view's render command.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AMesh2DModel.h"
#include "Mesh2D.h"
#include "Tools/QelConsoleUtil.h"
#include "ViewerModelSet.h"
#include "base/Director.h"
#include "base/Log.h"
#include "framework/M2DModelMatrix.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DTargetPoint.h"
#include "framework/Mesh2DFramework.h"
#include "framework/ModelSetting.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "input/Touch.h"
#include "input/TouchInjector.h"
#include "mesh2d_platform/PlatformManager.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"
#include "mesh2d_viewer/LAppModel.h"
#include "mesh2d_viewer/LAppView.h"
#include "mesh2d_viewer/Mesh2dSampleLayer.h"
#include "mesh2d_viewer/TouchManager.h"
#include "motion/AMotion.h"
#include "platform/FileUtils.h"
#include "util/UtDebug.h"
#include "util/UtSystem.h"

namespace fs = std::filesystem;
using mesh2d::framework::Mesh2DFramework;

namespace {

int64_t fakeNow = 100000;
int64_t fakeClock() { return fakeNow; }

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-mesh2d-viewer-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
        vantor::TextureCache::instance().reset();
        vantor::Director::resetInstance();
        vantor::Director::getInstance()->setFrameSize(720, 1280);
        vantor::Director::getInstance()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        mesh2d::UtSystem::setClock(fakeClock);
        mesh2d::framework::M2DTargetPoint::resetLastTime();
        mesh2d::UtDebug::setLogSink([](mesh2d::LogLevel, const char* text) { runtimeLog().push_back(text); });
        runtimeLog().clear();
        // The game's own start: the runtime and its platform manager.
        mesh2d::Mesh2D::init(nullptr);
        Mesh2DFramework::setPlatformManager(&game);
        ASSERT_TRUE(mesh2d::fixture::writeViewerModelSet(fs::path(root) / LAppMesh2DManager::kFacingFolder));
    }
    void TearDown() override {
        LAppMesh2DManager::releaseInstance();
        vantor::Director::resetInstance();
        vantor::AutoreleasePool::instance().drain();
        vantor::TextureCache::instance().reset();
        Mesh2DFramework::setPlatformManager(nullptr);
        mesh2d::Mesh2D::dispose();
        mesh2d::UtDebug::setLogSink(nullptr);
        mesh2d::UtSystem::setClock(nullptr);
        vantor::FileUtils::instance().reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static std::vector<std::string>& runtimeLog() {
        static std::vector<std::string> lines;
        return lines;
    }
    static bool logged(const std::string& text) {
        for (const std::string& l : runtimeLog()) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
    void frame() {
        fakeNow += 16;
        vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    }

    /// Runs the viewer's scene for a frame and gives its layer (nullptr when it has none).
    Mesh2dSampleLayer* runViewerScene() {
        vantor::Scene* scene = Mesh2dSampleLayer::createScene();
        if (!scene) return nullptr;
        vantor::Director::getInstance()->runWithScene(scene);
        frame();
        for (vantor::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<Mesh2dSampleLayer*>(child)) return layer;
        }
        return nullptr;
    }

    std::string root;
    PlatformManager game;
};

}  // namespace

TEST_F(ViewerTest, ReleaseGivesTheGameItsPlatformManagerBack) {
    const int runtimeStarts = mesh2d::Mesh2D::getInitCount();
    LAppMesh2DManager* viewer = LAppMesh2DManager::getInstance();
    EXPECT_EQ(LAppMesh2DManager::getInstance(), viewer);  // one for the process
    EXPECT_EQ(mesh2d::Mesh2D::getInitCount(), runtimeStarts + 1);  // nested in the game's
    EXPECT_NE(Mesh2DFramework::getPlatformManager(), nullptr);
    EXPECT_NE(Mesh2DFramework::getPlatformManager(), &game);
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), viewer->getPlatformManager());
    LAppMesh2DManager::releaseInstance();
    EXPECT_FALSE(LAppMesh2DManager::hasInstance());
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), &game);
    EXPECT_EQ(mesh2d::Mesh2D::getInitCount(), runtimeStarts);

    // With nothing installed before, nothing is installed after.
    Mesh2DFramework::setPlatformManager(nullptr);
    LAppMesh2DManager::getInstance();
    LAppMesh2DManager::releaseInstance();
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), nullptr);

    // A manager installed while the viewer lived is left in place.
    LAppMesh2DManager::getInstance();
    PlatformManager later;
    Mesh2DFramework::setPlatformManager(&later);
    LAppMesh2DManager::releaseInstance();
    EXPECT_EQ(Mesh2DFramework::getPlatformManager(), &later);
    Mesh2DFramework::setPlatformManager(&game);
}

TEST_F(ViewerTest, AddsAModelFromTheFixtureSet) {
    vantor::LogCapture engineLog;
    LAppMesh2DManager* viewer = LAppMesh2DManager::getInstance();
    EXPECT_TRUE(engineLog.contains("   Mesh2D SDK Sample App1"));
    viewer->addModel(1.2f);
    ASSERT_EQ(viewer->getModelCount(), 1);
    LAppModel* model = viewer->getModel(0);
    ASSERT_NE(model->getModel(), nullptr);
    EXPECT_TRUE(model->isInitialized());
    EXPECT_FALSE(model->isUpdating());
    EXPECT_EQ(model->getTextureCount(), 1);
    EXPECT_NE(model->getPose(), nullptr);
    EXPECT_NE(model->getPhysics(), nullptr);
    EXPECT_NE(model->getExpression("smile"), nullptr);
    EXPECT_NE(model->getMotion("idle_0"), nullptr);
    EXPECT_NE(model->getMotion("tap_body_0"), nullptr);
    EXPECT_EQ(model->getModel()->getParamFloat("PARAM_ANGLE_X"), 3);  // the initial value
    EXPECT_TRUE(logged("create model : " + root + "/Resources/Mesh2D/100/forward1.512.model.json"));
    EXPECT_TRUE(logged("load motion name:tap_body_0 "));
    EXPECT_TRUE(logged("start motion ( idle : 0 )"));
    // Playing idle as the base motion, 1.2 wide, centred at (0, 0.8).
    EXPECT_EQ(model->getMainMotionManager()->getBaseMotion(), model->getMotion("idle_0"));
    EXPECT_FLOAT_EQ(model->getModelMatrix()->getScaleX(), 1.2f / 400);
    EXPECT_NEAR(model->getModelMatrix()->transformX(200), 0, 1e-6);
    EXPECT_NEAR(model->getModelMatrix()->transformY(200), 0.8f, 1e-6);
    EXPECT_EQ(model->getPosition(), vantor::Vec2(0, 0.8f));

    // Hit areas by name, on the model's current vertices; a faded model is never hit.
    model->getModel()->update();
    EXPECT_TRUE(model->hitTest("head", 0, 0.8f));
    EXPECT_FALSE(model->hitTest("head", 0.9f, 0.8f));
    EXPECT_FALSE(model->hitTest("tail", 0, 0.8f));
    model->setAlpha(0.5f);
    EXPECT_FALSE(model->hitTest("head", 0, 0.8f));

    model->setExpression("smile");
    EXPECT_TRUE(logged("expression[smile]"));
    EXPECT_EQ(model->getExpressionManager()->getEntryCount(), 1);
    model->setExpression("angry");
    EXPECT_TRUE(logged("expression[angry] is null "));

    // A group the setting lacks plays nothing; a priority motion waits for the queue.
    EXPECT_EQ(model->setMotion("dance"), -1);
    EXPECT_EQ(model->startMotion("tap_body", 0, 2), -1);
    viewer->removeModel();
    EXPECT_EQ(viewer->getModelCount(), 0);
    EXPECT_TRUE(logged("delete model"));
}

TEST_F(ViewerTest, AModelSetThatIsMissingLoadsNothing) {
    fs::remove_all(fs::path(root) / "Resources");
    LAppMesh2DManager* viewer = LAppMesh2DManager::getInstance();
    viewer->addModel(1.2f);
    ASSERT_EQ(viewer->getModelCount(), 1);
    EXPECT_EQ(viewer->getModel(0)->getModel(), nullptr);
    EXPECT_EQ(viewer->getModel(0)->getSetting(), nullptr);
    viewer->onTap(0.5f, 0.5f);  // no model to walk: nothing breaks
    viewer->onUpdate();
}

TEST_F(ViewerTest, FacingFollowsTheWayToTheTarget) {
    struct Case {
        float dx, dy;
        const char* facing;
    };
    const Case cases[] = {{1, 1, "back2"}, {1, 0, "forward2"}, {1, -1, "forward2"},
                          {0, 1, "back1"}, {-1, 1, "back1"},   {-1, -1, "forward1"}, {0, 0, "forward1"}};
    for (const Case& c : cases) EXPECT_STREQ(LAppModel::facingFor(c.dx, c.dy), c.facing) << c.dx << "," << c.dy;
}

TEST_F(ViewerTest, DragsAndTapsThroughTheView) {
    Mesh2dSampleLayer* layer = runViewerScene();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getView(), nullptr);
    layer->addModel();
    LAppModel* model = LAppMesh2DManager::getInstance()->getModel(0);
    ASSERT_NE(model->getModel(), nullptr);
    EXPECT_EQ(layer->getView()->getViewMatrix().getScreenTop(), 1280.f / 720);

    // The view's command runs the model's frame: idle sets PARAM_ANGLE_Y.
    frame();
    EXPECT_FLOAT_EQ(model->getModel()->getParamFloat("PARAM_ANGLE_Y"), 10);

    // A drag to the right half of the screen turns the face that way, one move behind the
    // finger: each move drags to the point it started from. Device x 450 and 540 of 720
    // are screen x 0.25 and 0.5.
    vantor::TouchInjector touch;
    touch.beganInView(vantor::Vec2(360, 640));
    touch.moved(vantor::convertViewToWorld(vantor::Vec2(450, 640)));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(model->getDragTarget()->getX(), 0, 1e-6);  // still where the finger began
    touch.moved(vantor::convertViewToWorld(vantor::Vec2(540, 640)));
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(model->getDragTarget()->getX(), 0.25f, 0.01f);
    EXPECT_NEAR(model->getModel()->getParamFloat("PARAM_ANGLE_X"), 3 + 0.25f * 30, 0.3f);

    // Letting go is a tap where the finger last was: the model turns towards it, is loaded
    // again from the facing folder (not its own) and walks.
    touch.ended(vantor::convertViewToWorld(vantor::Vec2(540, 640)));
    vantor::LogCapture capture;
    EXPECT_TRUE(model->isMoving());
    EXPECT_EQ(model->getTarget(), vantor::Vec2(0.5f, 0));
    // Right and down from (0, 0.8).
    EXPECT_TRUE(logged("create model : " + root + "/Resources/Mesh2D/forward2.512.model.json"));
    EXPECT_EQ(model->getDirectory(), root + "/Resources/Mesh2D/");
    EXPECT_TRUE(logged("start motion ( tap_body : 0 )"));
    ASSERT_NE(model->getModel(), nullptr);
    ASSERT_NE(model->getSetting(), nullptr);
    EXPECT_STREQ(model->getSetting()->getModelName(), "forward2");
    EXPECT_EQ(model->getTextureCount(), 1);  // the old facing's texture went with it
    EXPECT_NE(model->getMotion("tap_body_0"), nullptr);
    frame();
    EXPECT_FLOAT_EQ(model->getModel()->getParamFloat("PARAM_ANGLE_Y"), -10);
    const vantor::Vec2 start = model->getPosition();
    frame();
    EXPECT_NEAR((model->getPosition() - start).length(), 0.01f, 1e-5);
    int frames = 0;
    while (model->isMoving() && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_FALSE(model->isMoving());
    EXPECT_LT((model->getPosition() - model->getTarget()).length(), 0.11f);
    EXPECT_EQ(model->getMainMotionManager()->getBaseMotion(), model->getMotion("idle_0"));
    EXPECT_NEAR(model->getModelMatrix()->transformX(200), model->getPosition().x, 1e-5);

    // Wandering picks a target on the line y = 0.8.
    LAppMesh2DManager::getInstance()->updateOne(0);
    EXPECT_TRUE(model->isMoving());
    EXPECT_FLOAT_EQ(model->getTarget().y, 0.8f);
}

TEST_F(ViewerTest, TheRenderCommandRunsTheFrameWithTheViewsTransformLoaded) {
    // Records, while the models' frame runs, the top of the engine's model-view stack.
    class StackProbe : public mesh2d::AMotion {
    public:
        void updateParamExe(mesh2d::AMesh2DModel*, int64_t, float, mesh2d::MotionQueueEnt*) override {
            vantor::Director* director = vantor::Director::getInstance();
            depths.push_back(director->getModelViewDepth());
            tops.push_back(director->getModelViewMatrix());
        }
        std::vector<size_t> depths;
        std::vector<vantor::Mat4> tops;
    };

    Mesh2dSampleLayer* layer = runViewerScene();
    ASSERT_NE(layer, nullptr);
    vantor::Director* director = vantor::Director::getInstance();
    LAppView* view = layer->getView();
    ASSERT_NE(view, nullptr);
    view->setPosition(vantor::Vec2(25, 40));
    view->setScale(1.5f);
    layer->addModel();
    LAppModel* model = LAppMesh2DManager::getInstance()->getModel(0);
    ASSERT_NE(model->getModel(), nullptr);
    StackProbe probe;
    model->getMainMotionManager()->startMotion(&probe, false);

    const size_t depthBetweenFrames = director->getModelViewDepth();
    frame();
    ASSERT_EQ(probe.depths.size(), 1u);
    EXPECT_EQ(probe.depths[0], depthBetweenFrames + 1);  // pushed
    const vantor::Mat4 expected = view->getNodeToWorldTransform();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(probe.tops[0].m[i], expected.m[i]) << i;  // loaded
    EXPECT_EQ(director->getModelViewDepth(), depthBetweenFrames);  // and popped
    LAppMesh2DManager::getInstance()->removeModel();
}

TEST(TouchManager, OneFingerAndAPinch) {
    TouchManager t;
    t.touchesBegan(10, 20);
    t.touchesMoved(13, 24);
    EXPECT_TRUE(t.isSingleTouch());
    EXPECT_FLOAT_EQ(t.getFlickDistance(), 5);
    EXPECT_EQ(t.getX(), 13);

    t.touchesBegan(0, 0, 100, 0);
    EXPECT_FALSE(t.isSingleTouch());
    t.touchesMoved(-10, 5, 110, 5);  // wider, both up a little
    EXPECT_FLOAT_EQ(t.getScale(), std::pow(1.2f, 0.75f));
    EXPECT_FLOAT_EQ(t.getDeltaX(), 0);  // the fingers went opposite ways
    EXPECT_FLOAT_EQ(t.getDeltaY(), 5);  // the part both share
    EXPECT_FLOAT_EQ(t.getX(), 50);
    EXPECT_FALSE(t.isFlickAvailable());
}
