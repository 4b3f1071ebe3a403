// The generated common model set, read as the avatar node reads it: each facing's
// settings through the game's platform manager, the model, motions, pose and physics it
// names; then the motions the game plays move the figure as they should (eyes blink,
// legs swing in "run", the arms switch through the pose), with nothing logged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AvatarModel.h"
#include "Mesh2D.h"
#include "Mesh2DModelOpenGL.h"
#include "TestClock.h"
#include "base/Log.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "framework/Mesh2DFramework.h"
#include "framework/ModelSettingJson.h"
#include "mesh2d_platform/PlatformManager.h"
#include "motion/Mesh2DMotion.h"
#include "util/UtDebug.h"

namespace fs = std::filesystem;
using mesh2d::framework::M2DMotionManager;
using mesh2d::framework::M2DPhysics;
using mesh2d::framework::M2DPose;
using mesh2d::framework::Mesh2DFramework;
using mesh2d::framework::ModelSettingJson;

namespace {

// Each name is a file stem: setting() appends ".512.model.json", the mirror test appends ".moc" to
// the same stems, and a leading "back" decides which texture a facing must name.
const char* const kFacings[] = {"forward2", "forward1", "back1", "back2"};

// GoogleTest builds a new fixture for each test, so the platform manager and the captured log
// start fresh every time.
class CommonModelSet : public ::testing::Test {
protected:
    // A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so the tests
    // can rely on dir and the runtime being ready.
    void SetUp() override {
        const char* tree = std::getenv("QM_ARTSET_DIR");
        ASSERT_NE(tree, nullptr) << "QM_ARTSET_DIR is not set";
        dir = std::string(tree) + "/Mesh2D/common/";
        ASSERT_TRUE(fs::is_directory(dir)) << dir;
        mesh2d::Mesh2D::init(nullptr);
        // The framework is given the address of a fixture member, so TearDown has to clear it
        // before the fixture is destroyed.
        Mesh2DFramework::setPlatformManager(&manager);
        PlatformManager::routeRuntimeLog();
    }
    // Undoes SetUp in reverse order: log sink, platform manager, then the runtime itself.
    void TearDown() override {
        mesh2d::UtDebug::setLogSink(nullptr);
        Mesh2DFramework::setPlatformManager(nullptr);
        mesh2d::Mesh2D::dispose();
    }

    // A plain view without a destructor: whoever calls read() must hand data back through
    // manager.releaseBytes. Null data means that nothing was loaded.
    struct Bytes {
        unsigned char* data = nullptr;
        uint32_t size = 0;
    };
    Bytes read(const std::string& name) {
        Bytes b;
        b.data = manager.loadBytes((dir + name).c_str(), &b.size);
        return b;
    }
    // Gives null when the file cannot be read. The bytes are released before the object is
    // returned, so nothing may use b.data after that.
    std::unique_ptr<ModelSettingJson> setting(const std::string& facing) {
        Bytes b = read(facing + ".512.model.json");
        if (!b.data) return nullptr;
        auto s = std::make_unique<ModelSettingJson>(reinterpret_cast<const char*>(b.data), int(b.size));
        manager.releaseBytes(b.data);
        return s;
    }
    // The caller owns the returned model: one test deletes it by hand, the others put it in a
    // unique_ptr. Null when the file cannot be read.
    mesh2d::Mesh2DModelOpenGL* model(const std::string& file) {
        Bytes b = read(file);
        if (!b.data) return nullptr;
        mesh2d::Mesh2DModelOpenGL* m = mesh2d::Mesh2DModelOpenGL::loadModel(b.data, int(b.size));
        manager.releaseBytes(b.data);
        return m;
    }
    // Ownership passes to the caller, as with model().
    mesh2d::Mesh2DMotion* motion(const std::string& file) {
        Bytes b = read(file);
        if (!b.data) return nullptr;
        mesh2d::Mesh2DMotion* m = mesh2d::Mesh2DMotion::loadMotion(b.data, int(b.size));
        manager.releaseBytes(b.data);
        return m;
    }

    // Plays motion 0 of a group as the looping base motion for `seconds` in 1/30 s steps,
    // handing each frame's model to `frame`.
    void play(mesh2d::Mesh2DModelOpenGL* m, ModelSettingJson& s, M2DPose* pose, const std::string& group, float seconds,
              const std::function<void()>& frame) {
        // Time moves only 33 ms per loop pass, so results do not depend on the machine's speed:
        // 3.2 seconds give 96 frames, or 3168 ms of motion time.
        mesh2d::testsupport::ManualClock clock;
        std::unique_ptr<mesh2d::Mesh2DMotion> mo(motion(s.getMotionFile(group.c_str(), 0)));
        // This ASSERT leaves only play(), not the test that called it.
        ASSERT_NE(mo, nullptr) << group;
        mo->setLoop(true);
        // Declared after mo, so it is destroyed first and never outlives the motion it was given.
        M2DMotionManager motions;
        motions.setMotion(mo.get(), false);
        for (int i = 0; i < int(seconds * 30); ++i) {
            clock.advance(33);
            // Brings back the parameters saved in the frame before. Saving comes after the motion
            // but before the pose, so what the pose sets in this frame is not in the saved state.
            m->loadParam();
            motions.updateParam(m);
            m->saveParam();
            pose->updateParam(m);
            // Must follow every parameter change and precede frame(), whose callbacks read the
            // transformed points of this frame.
            m->update();
            frame();
        }
    }

    PlatformManager manager;
    // Captures from the fixture's construction, before SetUp runs, so messages logged during
    // start-up also break the empty-log checks.
    vantor::LogCapture log;
    std::string dir;
};

TEST_F(CommonModelSet, EveryFacingLoadsWithTheFilesItNames) {
    for (const char* facing : kFacings) {
        SCOPED_TRACE(facing);
        std::unique_ptr<ModelSettingJson> s = setting(facing);
        ASSERT_NE(s, nullptr);
        mesh2d::Mesh2DModelOpenGL* m = model(s->getModelFile());
        ASSERT_NE(m, nullptr) << s->getModelFile();
        EXPECT_EQ(m->getCanvasWidth(), 512.f);
        delete m;
        // One texture, the composed file of its side, relative to the user's folder.
        ASSERT_EQ(s->getTextureNum(), 1);
        // rfind with position 0 tests the prefix only: "back2" matches at 0, "forward2" does not.
        // Both facings of a side share the texture folder of facing 1.
        const bool back = std::string(facing).rfind("back", 0) == 0;
        EXPECT_STREQ(s->getTextureFile(0), back ? "back1.512/texture_00.png" : "forward1.512/texture_00.png");
        for (const std::string group : {"pause", "run", "joy", "bow", "cheer", "bye", "laugh", "angry", "surprised",
                                         "comedy"}) {
            // Exactly one motion per group, because play() takes index 0.
            ASSERT_EQ(s->getMotionNum(group.c_str()), 1) << group;
            mesh2d::Mesh2DMotion* mo = motion(s->getMotionFile(group.c_str(), 0));
            ASSERT_NE(mo, nullptr) << group;
            EXPECT_GT(mo->getDurationMSec(), 300) << group;
            delete mo;
        }
        // Compares with the generator's own list, so a group too many or too few fails even when
        // the names above are all found.
        EXPECT_EQ(s->getMotionGroupNum(), int(artset::motionGroups().size()));
        for (const char* file : {s->getPoseFile(), s->getPhysicsFile()}) EXPECT_TRUE(fs::is_regular_file(dir + file)) << file;
    }
    Bytes pose = read("pose.json");
    ASSERT_NE(pose.data, nullptr);
    std::unique_ptr<M2DPose> p(M2DPose::load(pose.data, int(pose.size)));
    manager.releaseBytes(pose.data);
    EXPECT_NE(p, nullptr);
    Bytes physics = read("physics.json");
    ASSERT_NE(physics.data, nullptr);
    std::unique_ptr<M2DPhysics> ph(M2DPhysics::load(physics.data, int(physics.size)));
    manager.releaseBytes(physics.data);
    EXPECT_NE(ph, nullptr);
    // Nothing was missing, refused or reported on the way.
    EXPECT_EQ(log.allTexts(), std::vector<std::string>{});
}

// Where a drawable stands now: the mean of its transformed points.
std::pair<float, float> centreOf(mesh2d::Mesh2DModelOpenGL* m, const char* id) {
    int count = 0;
    // count is in points, not floats: x and y alternate, so 2 * count values are read. The model
    // must have been updated first.
    float* p = m->getTransformedPoints(m->getDrawDataIndex(id), &count);
    // Without points the result is the origin, not a failure. The mirror test still notices when
    // both sides lack them: 0 against 512 - 0.
    if (!p || count == 0) return {0, 0};
    float x = 0, y = 0;
    for (int i = 0; i < count; ++i) x += p[2 * i], y += p[2 * i + 1];
    return {x / count, y / count};
}

// One model per facing runs through all three motions in turn, so each starts from the parameters
// the one before it left.
TEST_F(CommonModelSet, TheMotionsMoveTheFigureAsTheGamePlaysThem) {
    for (const char* facing : {"forward1", "forward2"}) {
        SCOPED_TRACE(facing);
        std::unique_ptr<ModelSettingJson> s = setting(facing);
        ASSERT_NE(s, nullptr);
        std::unique_ptr<mesh2d::Mesh2DModelOpenGL> m(model(s->getModelFile()));
        ASSERT_NE(m, nullptr);
        Bytes pb = read("pose.json");
        std::unique_ptr<M2DPose> pose(M2DPose::load(pb.data, int(pb.size)));
        manager.releaseBytes(pb.data);

        // Standing: the eyes shut once and open again; the legs stay put.
        float minEye = 1, maxEye = 0;
        // The rest position can be read only after an update has computed the points.
        m->update();
        const auto legRest = centreOf(m.get(), "LEG_L");
        float legTravel = 0;
        play(m.get(), *s, pose.get(), "pause", 3.2f, [&] {
            const float e = m->getParamFloat("PARAM_EYE_L_OPEN");
            minEye = std::min(minEye, e), maxEye = std::max(maxEye, e);
            legTravel = std::max(legTravel, std::fabs(centreOf(m.get(), "LEG_L").first - legRest.first));
        });
        // The extremes start at 1 and 0, the wrong ends, so both checks fail if no frame ran.
        EXPECT_LT(minEye, 0.2f);
        EXPECT_GT(maxEye, 0.9f);
        EXPECT_LT(legTravel, 2.f);

        // Walking: each leg swings both ways.
        float legMin = 1e9f, legMax = -1e9f, paramMin = 1, paramMax = -1;
        play(m.get(), *s, pose.get(), "run", 1.6f, [&] {
            const float x = centreOf(m.get(), "LEG_L").first;
            legMin = std::min(legMin, x), legMax = std::max(legMax, x);
            const float p = m->getParamFloat("PARAM_LEG_L");
            paramMin = std::min(paramMin, p), paramMax = std::max(paramMax, p);
        });
        // Both signs are required, since a leg swinging to one side only could still cover the 8
        // units asked for below.
        EXPECT_LT(paramMin, -0.5f);
        EXPECT_GT(paramMax, 0.5f);
        EXPECT_GT(legMax - legMin, 8.f);

        // "joy" raises the arms: the pose shows the raised pair and hides the hanging one,
        // whose hands then stand above the shoulders.
        play(m.get(), *s, pose.get(), "joy", 1.f, [] {});
        EXPECT_GT(m->getPartsOpacity("PARTS_ARM_UP"), 0.9f);
        EXPECT_LT(m->getPartsOpacity("PARTS_ARM"), 0.1f);
        // Y grows downwards here, so a smaller value is higher up.
        EXPECT_LT(centreOf(m.get(), "ARM_L_UP").second, 230.f);
    }
    EXPECT_EQ(log.allTexts(), std::vector<std::string>{});
}

TEST_F(CommonModelSet, TheFacingsToTheRightMirrorTheOnesToTheLeft) {
    for (const auto& [left, right] : {std::pair{"forward1", "forward2"}, std::pair{"back1", "back2"}}) {
        SCOPED_TRACE(left);
        std::unique_ptr<mesh2d::Mesh2DModelOpenGL> a(model(std::string(left) + ".moc"));
        std::unique_ptr<mesh2d::Mesh2DModelOpenGL> b(model(std::string(right) + ".moc"));
        ASSERT_TRUE(a && b);
        // Both get the same angle with the same sign: the mirroring has to come from the models
        // themselves, under deformation as well as at rest.
        a->setParamFloat("PARAM_ANGLE_Z", 20);
        b->setParamFloat("PARAM_ANGLE_Z", 20);
        a->update();
        b->update();
        for (const char* id : {"HEAD", "TORSO", "LEG_L", "ARM_R", "HAIR_BACK"}) {
            // The same id is compared on both sides, left with left. On the 512 wide canvas a
            // centre at x 200 must have its partner at 312, at equal height.
            const auto pa = centreOf(a.get(), id), pb = centreOf(b.get(), id);
            EXPECT_NEAR(pa.first, 512 - pb.first, 0.5f) << id;
            EXPECT_NEAR(pa.second, pb.second, 0.5f) << id;
        }
    }
}

}  // namespace
