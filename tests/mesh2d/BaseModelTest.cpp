// The framework's base model: loading every piece through the platform manager, what a
// missing file changes (nothing), replacing pieces by name, and hitTestSimple.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AMesh2DModel.h"
#include "DeformerWriter.h"
#include "Mesh2DModelOpenGL.h"
#include "ModelWriter.h"
#include "framework/IPlatformManager.h"
#include "framework/M2DBaseModel.h"
#include "framework/M2DEyeBlink.h"
#include "framework/M2DModelMatrix.h"
#include "framework/M2DMotionManager.h"
#include "framework/M2DPhysics.h"
#include "framework/M2DPose.h"
#include "framework/M2DTargetPoint.h"
#include "framework/M2DTextureDesc.h"
#include "framework/Mesh2DFramework.h"
#include "motion/Mesh2DMotion.h"
#include "support/Runtime.h"
#include "support/TestClock.h"

using namespace mesh2d;
using namespace mesh2d::framework;

namespace {

// A manager over files held in memory, counting what it hands out and gets back.
class MemoryPlatform : public IPlatformManager {
public:
    // Hands out a copy the caller must give back to releaseBytes. A path that is not in the map
    // sets the size to 0 and returns null without touching buffersOut, so a failed load owes
    // nothing back.
    unsigned char* loadBytes(const char* path, uint32_t* size) override {
        auto it = files.find(path);
        if (it == files.end()) {
            *size = 0;
            return nullptr;
        }
        ++buffersOut;
        // One byte more than the file, so an empty entry still asks malloc for a real block. That
        // byte is neither written nor counted in *size: readers must go by the size, not by a
        // terminator.
        auto* data = static_cast<unsigned char*>(std::malloc(it->second.size() + 1));
        std::memcpy(data, it->second.data(), it->second.size());
        *size = static_cast<uint32_t>(it->second.size());
        return data;
    }
    // Null is accepted and leaves the count alone, so a needless release of a failed load cannot
    // hide a buffer that was kept.
    void releaseBytes(void* data) override {
        if (data) --buffersOut;
        std::free(data);
    }
    // The bytes go back as soon as loadModel returns, whether it made a model or null, which keeps
    // buffersOut balanced for a broken file too. It also means the model may not keep pointers
    // into them.
    AMesh2DModel* loadMesh2DModel(const char* path) override {
        uint32_t size = 0;
        unsigned char* bytes = loadBytes(path, &size);
        if (!bytes) return nullptr;
        AMesh2DModel* model = Mesh2DModelOpenGL::loadModel(bytes, static_cast<int>(size));
        releaseBytes(bytes);
        return model;
    }
    // The path is checked before anything is recorded, so textureLoads holds successful loads
    // only, as "number:path". The contents are never decoded; that is why the three bytes "png"
    // will do for a picture.
    M2DTextureDesc* loadTexture(AMesh2DModel*, int number, const char* path) override {
        if (!files.count(path)) return nullptr;
        textureLoads.push_back(std::to_string(number) + ":" + path);
        return new Texture(*this);
    }
    void log(const char* text) override { lines.push_back(text); }

    // Counts itself in and out of texturesLive. It holds the platform by reference, so the
    // platform must outlive every texture; the tests get this by declaring the scope before the
    // model.
    struct Texture : M2DTextureDesc {
        explicit Texture(MemoryPlatform& p) : platform(p) { ++platform.texturesLive; }
        ~Texture() override { --platform.texturesLive; }
        MemoryPlatform& platform;
    };

    // Keyed by the exact path asked for. The values are raw bytes and may contain nul.
    std::map<std::string, std::string> files;
    std::vector<std::string> lines;
    std::vector<std::string> textureLoads;
    // Buffers handed out minus buffers returned: 0 when all came back, above 0 for a leak, below 0
    // for one release too many.
    int buffersOut = 0;
    int texturesLive = 0;
};

// Builds the model in memory: one rectangle, D_BODY, in the part PARTS_BODY on a 400 x 400 canvas.
// The hit test's numbers are derived from this rectangle and canvas, so changing either changes
// them.
std::string modelFile() {
    auto mesh = std::make_shared<fixture::MeshDesc>();
    mesh->id = "D_BODY";
    mesh->pivots = {{{"PARAM_X", {0, 1}}}};
    // One set of points for each PARAM_X pivot, 0 and 1. Both are the same rectangle, so the
    // parameter can move without moving the mesh.
    mesh->points = {fixture::rectPoints(100, 50, 300, 250), fixture::rectPoints(100, 50, 300, 250)};
    mesh->uv = fixture::quadUv();
    mesh->indices = fixture::quadIndices();
    fixture::ModelDesc desc;
    desc.params = {{"PARAM_X", 0, 1, 0}, {"PARAM_ANGLE_X", -30, 30, 0}};
    desc.parts = {{"PARTS_BODY", true, false, {}, {mesh}}};
    desc.canvasWidth = 400;
    desc.canvasHeight = 400;
    const std::vector<uint8_t> bytes = fixture::writeModelFile(desc);
    // Copied by range, since the binary file can contain nul bytes at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}

// Installs a memory platform for the test and puts the one before back afterwards.
struct PlatformScope {
    // The manager installed is this object's own member, so the scope must live longer than any
    // model that loads through it. Files are looked up at each load, so a test can still add some
    // afterwards.
    PlatformScope() : before(Mesh2DFramework::getPlatformManager()) {
        Mesh2DFramework::setPlatformManager(&platform);
        platform.files["m/model.moc"] = modelFile();
        platform.files["m/idle.mtn"] = "$fps=30\nPARAM_ANGLE_X=0,10\n";
        platform.files["m/wave.mtn"] = "PARAM_ANGLE_X=5\n";
        platform.files["m/smile.exp.json"] = R"({"params": [{"id": "PARAM_X", "val": 1}]})";
        platform.files["m/pose.json"] = R"({"parts_visible": [{"group": [{"id": "PARTS_BODY"}]}]})";
        platform.files["m/physics.json"] = R"({"physics_hair": [{"setup": {"length": 0.3}}]})";
        platform.files["m/texture_00.png"] = "png";
    }
    // Runs before the members are destroyed, so the framework never points at a dead platform.
    ~PlatformScope() { Mesh2DFramework::setPlatformManager(before); }
    IPlatformManager* before;
    MemoryPlatform platform;
};

}  // namespace

// The model lives in an inner block so that its destructor has run by the time the textures are
// counted, while the scope and its platform are still there.
TEST(M2DBaseModel, LoadsEveryPieceThroughThePlatformManager) {
    testsupport::ManualClock clock;
    PlatformScope scope;
    MemoryPlatform& p = scope.platform;
    {
        M2DBaseModel model;
        EXPECT_EQ(model.getModelMatrix(), nullptr);
        EXPECT_EQ(model.getStartTimeMSec(), clock.now());
        model.loadModelData("m/model.moc");
        ASSERT_NE(model.getModel(), nullptr);
        EXPECT_TRUE(p.lines.empty());  // debug mode off: nothing logged on success
        ASSERT_NE(model.getModelMatrix(), nullptr);
        // 400 canvas units become 2 view units, a scale of 0.005, and the canvas centre lands on
        // the origin: 200 * 0.005 - 1 = 0.
        EXPECT_FLOAT_EQ(model.getModelMatrix()->getScaleX(), 2.f / 400);
        EXPECT_NEAR(model.getModelMatrix()->transformX(200), 0, 1e-6);
        EXPECT_NEAR(model.getModelMatrix()->transformY(200), 0, 1e-6);
        // The load saved the parameters: later frames start from them.
        model.getModel()->setParamFloat("PARAM_ANGLE_X", 12);
        model.getModel()->loadParam();
        EXPECT_EQ(model.getModel()->getParamFloat("PARAM_ANGLE_X"), 0);

        model.loadTexture(0, "m/texture_00.png");
        model.loadTexture(1, "m/missing.png");
        EXPECT_EQ(model.getTextureCount(), 1);
        EXPECT_EQ(p.textureLoads, std::vector<std::string>{"0:m/texture_00.png"});

        AMotion* idle = model.loadMotion("idle", "m/idle.mtn");
        ASSERT_NE(idle, nullptr);
        EXPECT_TRUE(static_cast<Mesh2DMotion*>(idle)->isLoop());
        EXPECT_EQ(model.getMotion("idle"), idle);
        AMotion* again = model.loadMotion("idle", "m/wave.mtn");  // deletes the first
        // Compared with the new pointer only. The first motion is deleted, so idle dangles here,
        // and its address could even have been used again.
        EXPECT_EQ(model.getMotion("idle"), again);
        // Without a name the model does not keep the motion, so the caller owns it and has to
        // delete it.
        std::unique_ptr<AMotion> unnamed(model.loadMotion(nullptr, "m/wave.mtn"));
        ASSERT_NE(unnamed, nullptr);
        EXPECT_EQ(model.getMotion(""), nullptr);
        EXPECT_EQ(model.loadMotion("gone", "m/none.mtn"), nullptr);
        EXPECT_EQ(model.getMotion("gone"), nullptr);

        model.loadExpression("smile", "m/smile.exp.json");
        ASSERT_NE(model.getExpression("smile"), nullptr);
        model.loadExpression("smile", "m/none.exp.json");  // the old one goes, none comes
        EXPECT_EQ(model.getExpression("smile"), nullptr);
        model.loadExpression("smile", "m/smile.exp.json");
        EXPECT_NE(model.getExpression("smile"), nullptr);

        model.loadPose("m/none.json");
        EXPECT_EQ(model.getPose(), nullptr);
        model.loadPose("m/pose.json");
        ASSERT_NE(model.getPose(), nullptr);
        EXPECT_EQ(model.getPose()->getGroupCount(), 1);
        M2DPose* pose = model.getPose();
        // Unlike an expression, a pose survives a reload that fails: the old pointer stays.
        model.loadPose("m/none.json");
        EXPECT_EQ(model.getPose(), pose);
        model.loadPose("m/pose.json");  // replaced (and the first deleted)

        model.loadPhysics("m/physics.json");
        ASSERT_NE(model.getPhysics(), nullptr);
        EXPECT_EQ(model.getPhysics()->getPhysicsList().size(), 1u);

        model.setDrag(0.5f, -0.5f);
        model.setAccel(1, 2, 3);
        EXPECT_EQ(model.getAccelZ(), 3);
        model.getDragTarget()->update();
        // Gives the second update 33 ms to work with. The drag moves x toward 0.5, and the test
        // asks only that it has left 0 in that direction.
        clock.advance(33);
        model.getDragTarget()->update();
        EXPECT_GT(model.getDragTarget()->getX(), 0);

        model.setAlpha(0.5f);
        EXPECT_EQ(model.getAlpha(), 0.5f);
        model.setInitialized(true);
        EXPECT_TRUE(model.isInitialized());
        EXPECT_FALSE(model.isUpdating());
        EXPECT_EQ(p.buffersOut, 0);  // every buffer went back
    }
    EXPECT_EQ(p.texturesLive, 0);
}

// An expression can be reached both by its name and from the manager playing it. Replacing the
// name must not delete the motion while a queue entry still plays it.
TEST(M2DBaseModel, ReloadingAPlayingExpressionKeepsItUntilItsQueueLetsGo) {
    testsupport::ManualClock clock;
    PlatformScope scope;
    M2DBaseModel model;
    model.loadModelData("m/model.moc");
    ASSERT_NE(model.getModel(), nullptr);
    model.loadExpression("smile", "m/smile.exp.json");
    AMotion* playing = model.getExpression("smile");
    ASSERT_NE(playing, nullptr);
    model.getExpressionManager()->startMotion(playing, false);
    model.getExpressionManager()->updateParam(model.getModel());

    // The file read again while the old expression plays: the manager goes on with it.
    model.loadExpression("smile", "m/smile.exp.json");
    // The old motion is still alive, so the new one cannot share its address and comparing the
    // pointers is sound.
    EXPECT_NE(model.getExpression("smile"), playing);
    EXPECT_EQ(playing->getPlayingEntryCount(), 1);
    clock.advance(16);
    model.getExpressionManager()->updateParam(model.getModel());
    // Only the old expression was started, so a PARAM_X above 0 shows that it is still being
    // applied after the reload.
    EXPECT_GT(model.getModel()->getParamFloat("PARAM_X"), 0);
    model.getExpressionManager()->stopAllMotions();  // and the old one goes (ASan: no leak)
    EXPECT_NE(model.getExpression("smile"), nullptr);
}

// Takes two ways to fail: for the first path no bytes are found, for the second the bytes arrive
// but the runtime refuses them. Both must end in the same state with the same log.
TEST(M2DBaseModel, ModelThatDoesNotLoad) {
    PlatformScope scope;
    MemoryPlatform& p = scope.platform;
    // The hex escape ends at the "g" because that is no hex digit; text starting with a to f or a
    // digit would be drawn into it.
    p.files["m/broken.moc"] = "moc\x0bgarbage";  // a format version the runtime refuses
    testsupport::LogCapture log;
    const char* const paths[] = {"m/none.moc", "m/broken.moc"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The platform is shared by both rounds and the whole list is compared below.
        p.lines.clear();
        M2DBaseModel model;
        model.setDebugMode(true);
        model.loadModelData(path);
        EXPECT_EQ(model.getModel(), nullptr);
        EXPECT_EQ(model.getModelMatrix(), nullptr);
        EXPECT_EQ(p.lines, (std::vector<std::string>{"Load model : ", path, "Error : Failed to loadModelData()."}));
        // Nothing else uses the missing model.
        model.loadTexture(0, "m/texture_00.png");
        // The texture file does exist, so the count of 0 comes from the missing model.
        EXPECT_EQ(model.getTextureCount(), 0);
        EXPECT_FALSE(model.hitTestSimple("D_BODY", 0, 0));
    }
    // A good model afterwards loads, and a failing one does not replace it.
    M2DBaseModel model;
    model.loadModelData("m/model.moc");
    AMesh2DModel* loaded = model.getModel();
    ASSERT_NE(loaded, nullptr);
    model.loadModelData("m/none.moc");
    EXPECT_EQ(model.getModel(), loaded);
}

// Saves and restores the manager by hand, since PlatformScope would install one. The checks are
// EXPECTs on purpose of flow: an ASSERT would return early and leave later tests without a
// manager.
TEST(M2DBaseModel, WithoutAPlatformManagerNothingLoads) {
    IPlatformManager* before = Mesh2DFramework::getPlatformManager();
    Mesh2DFramework::setPlatformManager(nullptr);
    {
        testsupport::LogCapture log;
        M2DBaseModel model;
        model.loadModelData("m/model.moc");
        EXPECT_EQ(model.getModel(), nullptr);
        EXPECT_EQ(model.loadMotion("idle", "m/idle.mtn"), nullptr);
        model.loadPose("m/pose.json");
        EXPECT_EQ(model.getPose(), nullptr);
        EXPECT_TRUE(log.contains("no platform manager is installed")) << log.text();
    }
    Mesh2DFramework::setPlatformManager(before);
}

TEST(M2DBaseModel, ReleasingMotionsAndExpressions) {
    PlatformScope scope;
    M2DBaseModel model;
    model.loadMotion("idle", "m/idle.mtn");
    model.loadExpression("smile", "m/smile.exp.json");
    // The motion is queued first, so releaseMotions meets one that both the name table and the
    // manager know.
    model.getMainMotionManager()->setMotion(model.getMotion("idle"), false);
    model.releaseMotions();
    // The manager goes together with the motions, so callers get null from here on.
    EXPECT_EQ(model.getMainMotionManager(), nullptr);
    EXPECT_EQ(model.getMotion("idle"), nullptr);
    model.releaseExpressions();
    EXPECT_EQ(model.getExpressionManager(), nullptr);
    EXPECT_EQ(model.getExpression("smile"), nullptr);
    model.releaseTextures();
    EXPECT_EQ(model.getTextureCount(), 0);
}

TEST(M2DBaseModel, HitTestSimple) {
    PlatformScope scope;
    M2DBaseModel model;
    model.loadModelData("m/model.moc");
    ASSERT_NE(model.getModel(), nullptr);
    model.getModel()->update();
    // The canvas 400 wide maps to 2 view units centred on (0, 0), y upward: the mesh's box
    // (100, 50) - (300, 250) is x -0.5 .. 0.5 and y 0.75 .. -0.25.
    struct Case {
        const char* id;
        float x, y;
        bool hit;
    };
    // With 200 canvas units to one view unit, x is 300 / 200 - 1 = 0.5 at the right edge, and y is
    // 1 - 50 / 200 = 0.75 at the top and 1 - 250 / 200 = -0.25 at the bottom. The misses lie 0.01
    // outside. An unknown id and a part's id hit nothing, even inside the box.
    const Case cases[] = {
        {"D_BODY", 0, 0, true},         {"D_BODY", 0.5f, 0.75f, true},   // a corner: the edges count
        {"D_BODY", -0.5f, -0.25f, true}, {"D_BODY", 0.51f, 0, false},
        {"D_BODY", 0, 0.76f, false},    {"D_BODY", 0, -0.26f, false},
        {"D_NONE", 0, 0, false},        {"PARTS_BODY", 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(model.hitTestSimple(c.id, c.x, c.y), c.hit);
    }
    // Moving the model moves the hit box.
    model.getModelMatrix()->setCenterPosition(1, 0);
    // The box now spans x 0.5 to 1.5, so the old centre is outside it.
    EXPECT_FALSE(model.hitTestSimple("D_BODY", 0, 0));
    EXPECT_TRUE(model.hitTestSimple("D_BODY", 1, 0));
}
