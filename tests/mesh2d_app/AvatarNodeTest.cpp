// The avatar node on a fixture model set: loading the four facings with the user's
// textures, the model matrix, turning, motions, the per-frame render command, walking
// along routes with its notices and z orders, and what a missing file does.
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "AvatarFixture.h"
#include "Mesh2DModelOpenGL.h"
#include "Tools/QelConsoleUtil.h"
#include "TownRecorder.h"
#include "base/Director.h"
#include "base/Log.h"
#include "framework/M2DFileCache.h"
#include "framework/M2DMotionManager.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "motion/AMotion.h"
#include "renderer/Renderer.h"
#include "support/GLRecorder.h"
#include "util/UtSystem.h"

namespace fs = std::filesystem;
using vantor::Vec2;

namespace {

constexpr int kUser = 77;

class AvatarNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(avatar_fixture::writeAvatarModelSet(env.commonFolder(), options));
        writeUserTextures(kUser);
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
    }
    void TearDown() override { QelConsoleUtil::setVisibleLog(false); }

    void writeUserTextures(int id) {
        const std::string dir = env.writable() + "Resources/Mesh2D/0/" + std::to_string(id) + "/";
        avatar_fixture::writeSolidPng(dir + "forward1.512/texture_00.png", 4, 4, {255, 0, 0, 255});
        avatar_fixture::writeSolidPng(dir + "back1.512/texture_00.png", 4, 4, {0, 0, 255, 255});
    }

    /// The calling order of every owner, at (0, 0) with scale 1.
    Mesh2DAppModel* addAvatar(vantor::Node* parent, const std::string& owner = Mesh2DAppModel::kTownOwner) {
        Mesh2DAppModel* model = Mesh2DAppModel::create();
        parent->addChild(model);
        model->setup(kUser, "name", "forward1", 1.f, owner);
        model->setMotion("pause");
        model->setNowPoint(Vec2(0, 0));
        model->setMatrix(1.f);
        return model;
    }

    static void route(Mesh2DAppModel* m, const std::vector<int>& indexes, const std::vector<Vec2>& points,
                      const std::vector<int>& zorders) {
        QelVector<int> i, z;
        QelVector<Vec2> p;
        for (int v : indexes) i.insert(v);
        for (const Vec2& v : points) p.insert(v);
        for (int v : zorders) z.insert(v);
        m->setTargetIndexList(i);
        m->setTargetPointList(p);
        m->setTargetZorderList(z);
    }

    void frames(int n) {
        for (int k = 0; k < n; ++k) vantor::Director::getInstance()->mainLoop(1.f / 60.f);
    }

    avatar_fixture::ModelSetOptions options;
    avatar_fixture::AvatarEnvironment env;
    vantor::Scene* scene = nullptr;
};

TEST_F(AvatarNodeTest, SetupLoadsTheFourFacingsAndShowsTheFirst) {
    Mesh2DAppModel* m = addAvatar(scene, "");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(m->isFacingLoaded(k)) << k;
    EXPECT_EQ(m->getModelName(), "forward1");
    EXPECT_TRUE(m->hasModel());
    EXPECT_EQ(m->getUserMasterId(), kUser);
    EXPECT_EQ(m->getUserName(), "name");
    EXPECT_EQ(m->getMotionName(), "") << "setMotion leaves the walking motion name alone";
    ASSERT_NE(m->getMotionManager(), nullptr);
    EXPECT_NE(m->getMotionManager()->getBaseMotion(), nullptr);
    // Each facing has a model of its own: turning switches between them.
    mesh2d::Mesh2DModelOpenGL* front = m->getCurrentModel();
    m->setModelName("back1");
    m->setupModel();
    EXPECT_NE(m->getCurrentModel(), front);
    m->setForward();
    EXPECT_EQ(m->getCurrentModel(), front);
}

TEST_F(AvatarNodeTest, MatrixOnATallAndAWideFrame) {
    // The 9:16 rows give the whole matrix. On the wide frames only the scales are the
    // formula's; across, what matters is that the figure is drawn centred on the window
    // point its now point stands for, (((x + 1) x scale + 1) / 2) x window width, as the
    // town and the sign-up scene convert their screen points.
    const float kNoNumber = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* title;
        float frameW, frameH;
        float scale;
        Vec2 point;
        float sx, sy, tx, ty;
        float window;  // the window's width in design units
    };
    const std::vector<Case> cases = {
        {"720x1280 at the origin", 720, 1280, 1.f, {0, 0}, 0.00390625f, -0.002197265625f, 0.f, -0.22695312f, 720},
        {"720x1280 scaled, off the origin", 720, 1280, 0.35f, {0.5f, -0.25f}, 0.0013671875f, -0.000769042969f,
         0.175f, -0.166933592f, 720},
        // 1080x1440: the window is 960 x 1280, margins of 120 at each side.
        {"wide frame, the window's middle", 1080, 1440, 1.f, {-1, 0}, 0.0029296875f, -0.002197265625f, kNoNumber,
         -0.22695312f, 960},
        {"wide frame, scaled, off the middle", 1080, 1440, 0.35f, {0.5f, -0.25f}, 0.0010253906f, -0.000769042969f,
         kNoNumber, -0.166933592f, 960},
        // The sign-up's face preview: scale 0.9 at the window's middle across.
        {"wide frame, the sign-up's face preview", 1080, 1440, 0.9f, {-1, 0.1f}, 0.0026367188f, -0.0019775391f,
         kNoNumber, -0.11425781f, 960},
        // 1280x1280: the window is square, margins of 280.
        {"square frame, left of the middle", 1280, 1280, 0.35f, {-1.5f, 0}, 0.00076904297f, -0.000769042969f,
         kNoNumber, -0.079433594f, 1280},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        vantor::Director::getInstance()->setFrameSize(c.frameW, c.frameH);
        Mesh2DAppModel* m = addAvatar(scene, "");  // the margins are taken on entering
        m->setNowPoint(c.point);
        m->setMatrix(c.scale);
        const float* mat = m->getModelMatrix();
        EXPECT_NEAR(mat[0], c.sx, 1e-8);
        EXPECT_NEAR(mat[5], c.sy, 1e-8);
        if (!std::isnan(c.tx)) {
            EXPECT_NEAR(mat[12], c.tx, 1e-6);
        }
        EXPECT_NEAR(mat[13], c.ty, 1e-6);
        EXPECT_EQ(mat[10], 1.f);
        EXPECT_EQ(mat[15], 1.f);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 14}) EXPECT_EQ(mat[i], 0.f) << i;
        EXPECT_FLOAT_EQ(m->getScale(), c.scale);
        const float standsAt = ((c.point.x + 1) * c.scale + 1) / 2 * c.window;
        EXPECT_NEAR(m->getDrawnCentreX(), standsAt, 0.01) << "the figure is drawn centred on its point";
        scene->removeChild(m);
    }
}

TEST_F(AvatarNodeTest, TownAvatarsStandUnderTheirNamesOnEveryFrame) {
    // The town places a figure at the Mesh2D point of a screen point and its name label at
    // that screen point again: the figure must be drawn centred under the name.
    struct Case {
        const char* title;
        float frameW, frameH;
        float layerScale;
        float screenX;
    };
    const std::vector<Case> cases = {
        {"9:16", 720, 1280, 1.f, 300},
        {"wide, the window's middle", 1080, 1440, 1.f, 480},
        {"wide, zoomed out, in a side margin", 1080, 1440, 0.6f, 60},
        {"wide, zoomed in", 1080, 1440, 2.f, 700},
        {"square", 1280, 1280, 0.8f, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        vantor::Director::getInstance()->setFrameSize(c.frameW, c.frameH);
        TownRecorder* town = TownRecorder::create();
        scene->addChild(town);
        town->setScale(c.layerScale);
        Mesh2DAppModel* m = addAvatar(town);
        const Vec2 screen(c.screenX, 500);
        m->setNowPoint(town->convertFromLayerToMesh2D(screen));
        m->setMatrix(c.layerScale * TownLayer::kModelScaleFactor);
        EXPECT_NEAR(town->convertFromMesh2DToLayer(m->getNowPoint()).x, c.screenX, 1e-3) << "the name's place";
        EXPECT_NEAR(m->getDrawnCentreX(), c.screenX, 0.01);
        scene->removeChild(town);
    }
}

TEST_F(AvatarNodeTest, FacingByLegDirection) {
    struct Case {
        Vec2 to;
        const char* facing;
    };
    const std::vector<Case> cases = {
        {{1, 1}, "back2"},   {{1, -1}, "forward2"}, {{1, 0}, "forward2"}, {{-1, 1}, "back1"},
        {{-1, -1}, "forward1"}, {{0, 1}, "back1"},   {{0, -1}, "forward1"}, {{-1, 0}, "forward1"},
        {{0, 0}, "forward1"},
    };
    Mesh2DAppModel* m = addAvatar(scene, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.facing) + " " + std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        EXPECT_STREQ(Mesh2DAppModel::facingFor(c.to), c.facing);
        m->setNowPoint(Vec2(0, 0));
        route(m, {0, 1}, {{0, 0}, c.to}, {0, 0});
        m->moveStart();
        EXPECT_EQ(m->getModelName(), c.facing);
        EXPECT_EQ(m->getMotionName(), "run");
        EXPECT_TRUE(m->isMoving());
        EXPECT_EQ(m->getProgressIndex(), 1);
    }
}

TEST_F(AvatarNodeTest, AStraightRouteTakesNineStepsAndSnapsOnTheTenth) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town);
    route(m, {4, 5}, {{0, 0}, {0.32f, 0}}, {100, 100});
    m->moveStart();
    EXPECT_EQ(m->getModelName(), "forward2") << "d.y is 0, not positive";
    for (int k = 1; k <= 9; ++k) {
        frames(1);
        EXPECT_NEAR(m->getNowPoint().x, 0.032f * k, 1e-5) << k;
        EXPECT_EQ(m->getNowPoint().y, 0.f);
        EXPECT_TRUE(m->isMoving()) << k;
        EXPECT_EQ(m->getMotionName(), "run");
        // The matrix follows the point every frame.
        EXPECT_NEAR(m->getModelMatrix()[12], m->getNowPoint().x, 1e-6);
    }
    EXPECT_TRUE(town->notices.empty());
    frames(1);
    EXPECT_EQ(m->getNowPoint().x, 0.32f) << "snapped exactly";
    EXPECT_FALSE(m->isMoving());
    EXPECT_EQ(m->getMotionName(), "pause");
    EXPECT_EQ(m->getNowIndex(), 5);
    EXPECT_EQ(m->getProgressIndex(), 2);
    EXPECT_EQ(town->notices, (std::vector<std::string>{"move 77 5", "goal 77 5"}));
    const Vec2 there = m->getNowPoint();
    frames(3);
    EXPECT_EQ(m->getNowPoint(), there) << "standing";
    EXPECT_EQ(town->notices.size(), 2u);
}

TEST_F(AvatarNodeTest, NoticesOfTwoAndThreePointRoutes) {
    struct Case {
        const char* title;
        std::vector<int> indexes;
        std::vector<Vec2> points;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases = {
        {"two points", {1, 2}, {{0, 0}, {0.1f, 0}}, {"move 77 2 forward2", "goal 77 2 forward2"}},
        // The middle notice comes after the facing of the second leg (up: the back).
        {"three points",
         {1, 2, 3},
         {{0, 0}, {0.1f, 0}, {0, 0.1f}},
         {"move 77 2 back1", "move 77 3 back1", "goal 77 3 back1"}},
        {"a leg of zero length is passed at once", {1, 2, 3}, {{0, 0}, {0, 0}, {0.05f, 0}},
         {"move 77 2 forward2", "move 77 3 forward2", "goal 77 3 forward2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TownRecorder* town = TownRecorder::create();
        scene->addChild(town);
        Mesh2DAppModel* m = addAvatar(town);
        town->probe = [m] { return m->getModelName(); };
        route(m, c.indexes, c.points, std::vector<int>(c.indexes.size(), 50));
        m->moveStart();
        frames(30);
        EXPECT_EQ(town->notices, c.notices);
        EXPECT_EQ(m->getNowPoint(), c.points.back());
        scene->removeChild(town);
    }
}

TEST_F(AvatarNodeTest, OtherOwnersWalkTheSameWithoutNotices) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town, "RegistrationScene");
    route(m, {1, 2}, {{0, 0}, {0.1f, 0}}, {0, 0});
    m->moveStart();
    frames(10);
    EXPECT_EQ(m->getNowPoint(), Vec2(0.1f, 0));
    EXPECT_TRUE(town->notices.empty());
    EXPECT_EQ(town->accessoryUpdates, 0);
}

TEST_F(AvatarNodeTest, DepthFollowsTheLegAndThePointsReached) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town);
    route(m, {1, 2}, {{0, 0}, {1, 0}}, {100, 120});
    m->moveStart();
    m->setNowPoint(Vec2(0.5f, 0));  // half way: the rate is taken before the step
    frames(1);
    EXPECT_EQ(m->getLocalZOrder(), 110);
    EXPECT_EQ(town->lastAccessoryZ, 110);
    EXPECT_EQ(town->lastAccessoryUser, kUser);
    EXPECT_EQ(town->lastAccessoryPoint, m->getNowPoint());
    m->setNowPoint(Vec2(0.99f, 0));
    frames(1);
    EXPECT_EQ(m->getLocalZOrder(), 120) << "the z order of the point reached";
}

TEST_F(AvatarNodeTest, TheTownHearsWhereItStandsOncePerFrame) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town);
    // A sibling that the walk overtakes in depth: reordering during the town's drawing
    // must not draw or move the avatar twice in a frame.
    vantor::Node* sibling = vantor::Node::create();
    town->addChild(sibling, 105);
    m->setLocalZOrder(100);
    route(m, {1, 2}, {{0, 0}, {1, 0}}, {100, 200});
    m->moveStart();
    frames(5);
    EXPECT_EQ(town->accessoryUpdates, 5);
    EXPECT_NEAR(m->getNowPoint().x, 5 * 0.032f, 1e-5);
    EXPECT_GT(m->getLocalZOrder(), 105);
}

TEST_F(AvatarNodeTest, ACaptureInTheFrameDrawsTheAvatarIntoItsPictureWithoutWalkingIt) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town);
    route(m, {1, 2}, {{0, 0}, {1, 0}}, {100, 200});
    m->moveStart();
    frames(1);
    // One frame with a capture of nothing, one with a capture of the town, each taken
    // between frames as a touch handler takes it: the capture has one command more, the
    // avatar's, and the avatar walks once a frame either way.
    vantor::Renderer& renderer = vantor::Renderer::instance();
    auto frameWithCapture = [&](vantor::Node* drawn) {
        vantor::RenderTexture* picture = vantor::RenderTexture::create(720, 1280);
        picture->begin();
        if (drawn != nullptr) drawn->visit(&renderer, vantor::Mat4(), 0);
        picture->end();
        const int updates = town->accessoryUpdates;
        frames(1);
        EXPECT_EQ(town->accessoryUpdates, updates + 1) << "one step of the walk in the frame";
        return renderer.frameStats().commands;
    };
    const unsigned withoutAvatar = frameWithCapture(nullptr);
    const unsigned withAvatar = frameWithCapture(town);
    EXPECT_EQ(withAvatar, withoutAvatar + 1) << "the avatar is in the picture as well as on the screen";
    EXPECT_NEAR(m->getNowPoint().x, 3 * 0.032f, 1e-5);

    // An avatar let go before the frame is drawn is still drawn into the picture.
    vantor::RenderTexture* picture = vantor::RenderTexture::create(720, 1280);
    picture->begin();
    m->visit(&renderer, vantor::Mat4(), 0);
    picture->end();
    m->removeFromParentAndCleanup(true);
    frames(1);  // under ASan a draw of the destroyed avatar would stop the suite here
}

TEST_F(AvatarNodeTest, AFinishedAvatarNeitherDrawsNorWalks) {
    TownRecorder* town = TownRecorder::create();
    scene->addChild(town);
    Mesh2DAppModel* m = addAvatar(town);
    route(m, {1, 2}, {{0, 0}, {1, 0}}, {0, 0});
    m->moveStart();
    frames(2);
    const Vec2 at = m->getNowPoint();
    const int updates = town->accessoryUpdates;
    m->remove();
    EXPECT_TRUE(m->getFinishFlg());
    vantor::Renderer& renderer = vantor::Renderer::instance();
    renderer.beginFrame();
    const size_t before = renderer.queuedCount();
    m->visit(&renderer, vantor::Mat4(), 0);
    EXPECT_EQ(renderer.queuedCount(), before) << "no render command";
    renderer.endFrame();
    frames(5);
    EXPECT_EQ(m->getNowPoint(), at);
    EXPECT_EQ(town->accessoryUpdates, updates);
    EXPECT_TRUE(town->notices.empty());
}

TEST_F(AvatarNodeTest, TurningToTheFrontAndTheMotionName) {
    struct Case {
        const char* from;
        const char* to;
    };
    const std::vector<Case> cases = {
        {"back1", "forward1"}, {"back2", "forward2"}, {"forward1", "forward1"}, {"forward2", "forward2"}};
    Mesh2DAppModel* m = addAvatar(scene, "");
    for (const Case& c : cases) {
        m->setModelName(c.from);
        m->setupModel();
        mesh2d::AMotion* base = m->getMotionManager()->getBaseMotion();
        m->setForward();
        EXPECT_EQ(m->getModelName(), c.to);
        EXPECT_EQ(m->getMotionManager()->getBaseMotion(), base) << "the motion goes on on the new model";
    }
    // A facing name outside the four leaves the one on show.
    mesh2d::Mesh2DModelOpenGL* shown = m->getCurrentModel();
    m->setModelName("sideways");
    m->setupModel();
    EXPECT_EQ(m->getCurrentModel(), shown);

    mesh2d::AMotion* pause = m->getMotionManager()->getBaseMotion();
    m->setMotion("joy");
    EXPECT_NE(m->getMotionManager()->getBaseMotion(), pause);
    EXPECT_EQ(m->getMotionName(), "");
    m->setMotion("no_such_group");
    EXPECT_NE(m->getMotionManager()->getBaseMotion(), nullptr) << "an unknown group keeps the motion playing";

    const vantor::Rect box = m->getBoundingBoxChara(Vec2(100, 200));
    EXPECT_EQ(box.origin, Vec2(75, 190));
    EXPECT_EQ(box.size, vantor::Size(50, 70));
}

int64_t fakeNow = 1000;
int64_t fakeClock() { return fakeNow; }

TEST_F(AvatarNodeTest, TheRenderCommandUpdatesAndDrawsBetweenTheStateGuard) {
    mesh2d::UtSystem::setClock(fakeClock);
    mesh2d::testsupport::GLRecorder gl;
    Mesh2DAppModel* m = addAvatar(scene, "");
    frames(1);
    fakeNow += 500;  // past the fade-in of "pause"
    gl.clear();
    frames(1);
    using mesh2d::testsupport::GLCall;
    const auto& calls = gl.calls();
    ASSERT_FALSE(calls.empty());
    // preDraw saves the state first; the model draws; postDraw restores the program last.
    EXPECT_EQ(calls.front().call, GLCall::GetIntegerv);
    EXPECT_EQ(gl.count(GLCall::DrawElements), 1u);
    size_t draw = 0, lastProgram = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].call == GLCall::DrawElements) draw = i;
        if (calls[i].call == GLCall::UseProgram) lastProgram = i;
    }
    EXPECT_GT(lastProgram, draw);
    // The motion ran before the model's update: its parameter moved.
    EXPECT_NE(m->getCurrentModel()->getParamFloat("PARAM_ANGLE_Y"), 0.f);
    scene->removeChild(m);
    gl.clear();
    frames(1);
    EXPECT_EQ(gl.count(GLCall::DrawElements), 0u);
    mesh2d::UtSystem::setClock(nullptr);
}

TEST_F(AvatarNodeTest, ReloadingTheMotionThatPlaysReplacesIt) {
    Mesh2DAppModel* m = addAvatar(scene, "");
    mesh2d::AMotion* old = m->getMotionManager()->getBaseMotion();
    ASSERT_NE(old, nullptr);
    mesh2d::AMotion* fresh = m->loadMotion("pause_0", (env.commonFolder() + "pause.mtn").c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(m->getMotionManager()->getBaseMotion(), nullptr) << "the deleted motion is not restarted";
    frames(3);  // (the sanitizer build catches a restart of the deleted motion)
    m->setMotion("pause");
    EXPECT_EQ(m->getMotionManager()->getBaseMotion(), fresh);
    frames(2);
}

TEST_F(AvatarNodeTest, AvatarsOfOneModelSetShareTheirMotions) {
    mesh2d::UtSystem::setClock(fakeClock);
    const int before = mesh2d::framework::M2DFileCache::motionCount();
    Mesh2DAppModel* a = addAvatar(scene, "");
    Mesh2DAppModel* b = addAvatar(scene, "");
    mesh2d::AMotion* pause = a->getMotionManager()->getBaseMotion();
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isShared());
    EXPECT_EQ(b->getMotionManager()->getBaseMotion(), pause) << "the same file is read into one motion";
    const int held = mesh2d::framework::M2DFileCache::motionCount();
    EXPECT_GT(held, before);
    // Each plays it in its own queue: one leaving stops nothing of the other.
    frames(3);
    scene->removeChild(a);
    EXPECT_EQ(mesh2d::framework::M2DFileCache::motionCount(), held);
    fakeNow += 500;  // past the fade-in of "pause"
    frames(2);  // (the sanitizer build catches a motion deleted with the first avatar)
    EXPECT_EQ(b->getMotionManager()->getBaseMotion(), pause);
    EXPECT_FALSE(b->getMotionManager()->isFinished());
    const float angle = b->getCurrentModel()->getParamFloat("PARAM_ANGLE_Y");
    EXPECT_GE(angle, 5.f);
    EXPECT_LE(angle, 10.f);
    scene->removeChild(b);
    EXPECT_EQ(mesh2d::framework::M2DFileCache::motionCount(), before) << "the last avatar let go of them";
    mesh2d::UtSystem::setClock(nullptr);
}

TEST_F(AvatarNodeTest, LeavingTheSceneReleasesEverything) {
    Mesh2DAppModel* m = addAvatar(scene, "");
    m->retain();
    scene->removeChild(m);
    EXPECT_FALSE(m->hasModel());
    EXPECT_EQ(m->getMotionManager(), nullptr);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(m->isFacingLoaded(k));
    m->setMotion("pause");  // nothing to play it on: logged, no crash
    m->release();
}

// One missing file of each kind: no crash, one log line naming it, and the node goes on
// with what did load.
class MissingFileTest : public AvatarNodeTest {
protected:
    MissingFileTest() { options.filesPerFacing = true; }
};

TEST_F(MissingFileTest, EachKindIsLoggedOnceAndLeftOut) {
    struct Case {
        const char* title;
        std::string file;  // relative to the writable path
        std::vector<bool> loaded;
        const char* alsoLogged;
    };
    const std::string common = "Resources/Mesh2D/common/";
    const std::string user = "Resources/Mesh2D/0/77/";
    const std::vector<Case> cases = {
        {"setting", common + "forward2.512.model.json", {false, true, true, true}, nullptr},
        {"model of the first facing", common + "model_forward1.moc", {true, false, true, true}, nullptr},
        {"texture", user + "back1.512/texture_00.png", {true, true, true, true}, nullptr},
        // The first facing's "pause" is not there: the node never hands the manager a null motion.
        {"motion", common + "pause_forward1.mtn", {true, true, true, true}, "motion pause_0 is null"},
        {"pose", common + "pose.json", {true, true, true, true}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(avatar_fixture::writeAvatarModelSet(env.commonFolder(), options));
        writeUserTextures(kUser);
        ASSERT_TRUE(fs::remove(env.writable() + c.file));
        QelConsoleUtil::setVisibleLog(true);
        vantor::LogCapture log;
        TownRecorder* town = TownRecorder::create();
        scene->addChild(town);
        Mesh2DAppModel* m = addAvatar(town);
        // Up and right (back2), then down and right (forward2).
        route(m, {1, 2, 3}, {{0, 0}, {0.1f, 0.1f}, {0.2f, 0}}, {0, 0, 0});
        m->moveStart();
        frames(12);
        int lines = 0;
        for (const vantor::LogLine& line : log.lines()) {
            if (line.sink == vantor::LogSink::Platform && line.tag == QelConsoleUtil::kTag &&
                line.text.find(c.file) != std::string::npos)
                ++lines;
        }
        EXPECT_EQ(lines, 1);
        if (c.alsoLogged) {
            EXPECT_TRUE(log.contains(c.alsoLogged));
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m->isFacingLoaded(k), c.loaded[k]) << k;
        EXPECT_EQ(m->getModelName(), "forward2");
        EXPECT_TRUE(m->hasModel());
        EXPECT_EQ(m->getNowPoint(), Vec2(0.2f, 0));
        EXPECT_EQ(m->getMotionName(), "pause");
        EXPECT_NE(m->getMotionManager()->getBaseMotion(), nullptr);
        QelConsoleUtil::setVisibleLog(false);
        scene->removeChild(town);
    }
}

TEST_F(MissingFileTest, ANodeWithoutAModelDrawsNothing) {
    for (const char* facing : {"forward2", "forward1", "back1", "back2"})
        fs::remove(env.commonFolder() + "model_" + facing + ".moc");
    mesh2d::testsupport::GLRecorder gl;
    Mesh2DAppModel* m = addAvatar(scene, "");
    EXPECT_FALSE(m->hasModel());
    route(m, {1, 2}, {{0, 0}, {0.1f, 0}}, {0, 0});
    m->moveStart();
    frames(5);
    EXPECT_EQ(gl.count(mesh2d::testsupport::GLCall::DrawElements), 0u);
    EXPECT_EQ(m->getNowPoint(), Vec2(0.1f, 0)) << "it still walks";
}

}  // namespace
