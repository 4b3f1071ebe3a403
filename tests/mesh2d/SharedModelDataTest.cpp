// Models loaded from the same bytes share the data read from the file: the second load
// parses nothing, each model keeps its own parameters, parts opacities and vertices, and
// the data lives as long as its last model. Also the kept parameter indexes of motions
// and pivots, which must follow each model's own parameter order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AMesh2DModel.h"
#include "id/ID.h"
#include "model/ModelContext.h"
#include "model/ModelFileCache.h"
#include "model/ModelImpl.h"
#include "model/PartsData.h"
#include "motion/Mesh2DMotion.h"
#include "motion/MotionQueueManager.h"
#include "support/ModelFixtures.h"
#include "support/Runtime.h"
#include "support/TestClock.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;
using fixture::ModelDesc;

namespace {

// A mesh stretched by PARAM_W, a parameter the file defines, and moved by PARAM_LATE, one
// it does not define (a model adds it when it first interpolates, so its index depends on
// what the model was asked before), under a deformer turned by PARAM_ANGLE.
ModelDesc stretchedQuad() {
    ModelDesc d;
    d.params = {{"PARAM_ANGLE", -30, 30, 0}, {"PARAM_W", 0, 1, 0}};
    auto turn = affine("TURN", "DST_BASE", fixture::AffineEntDesc{100, 100, 1, 1, 0});
    turn->pivots.params.push_back({"PARAM_ANGLE", {-30, 30}});
    turn->entries = {fixture::AffineEntDesc{100, 100, 1, 1, -30}, fixture::AffineEntDesc{100, 100, 1, 1, 30}};
    auto mesh = quadMesh("QUAD", "TURN", 0, 0, 10, 10);
    mesh->pivots.params = {{"PARAM_W", {0, 1}}, {"PARAM_LATE", {0, 1}}};
    const std::vector<float> base = mesh->points[0];
    auto shifted = [&](float dx, float dy) {
        std::vector<float> p = base;
        for (size_t i = 0; i < p.size(); i += 2) {
            if (p[i] > 0) p[i] += dx;
            p[i + 1] += dy;
        }
        return p;
    };
    // Combinations in pivot order: (W 0, LATE 0), (W 1, LATE 0), (W 0, LATE 1), (W 1, LATE 1).
    mesh->points = {base, shifted(10, 0), shifted(0, 5), shifted(10, 5)};
    mesh->drawOrders = {500, 500, 500, 500};
    mesh->opacities = {1, 1, 1, 1};
    d.parts = {{"PARTS_A", true, false, {turn}, {mesh}}, {"PARTS_B", true, false, {}, {}}};
    return d;
}

std::vector<float> points(Mesh2DModelOpenGL& model) {
    int n = 0;
    const float* p = model.getTransformedPoints(0, &n);
    return p ? std::vector<float>(p, p + 2 * n) : std::vector<float>();
}

struct Pose {
    float angle, w, late;
};

void apply(Mesh2DModelOpenGL& model, const Pose& pose) {
    model.setParamFloat("PARAM_ANGLE", pose.angle);
    model.setParamFloat("PARAM_W", pose.w);
    model.setParamFloat("PARAM_LATE", pose.late);
    model.update();
}

}  // namespace

TEST(SharedModelData, ModelsOfOneFileShareItsDataAndKeepTheirOwnState) {
    const std::vector<uint8_t> bytes = fixture::writeModelFile(stretchedQuad());
    const int dataBefore = ModelImpl::INSTANCE_COUNT, partsBefore = PartsData::INSTANCE_COUNT;
    const int filesBefore = ModelFileCache::fileCount();

    ModelPtr first = loadBytes(bytes);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore + 1);
    EXPECT_EQ(PartsData::INSTANCE_COUNT, partsBefore + 2);
    // Asked before its first update: PARAM_LATE gets a later index here than in the others.
    const int otherIndex = first->getParamIndex("PARAM_OTHER");
    ModelPtr second = loadBytes(bytes);
    ModelPtr third = loadBytes(bytes);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);

    // One data, read once, three users.
    EXPECT_EQ(second->getModelImpl(), first->getModelImpl());
    EXPECT_EQ(third->getModelImpl(), first->getModelImpl());
    EXPECT_TRUE(second->isModelImplShared());
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore + 1);
    EXPECT_EQ(PartsData::INSTANCE_COUNT, partsBefore + 2);
    EXPECT_EQ(ModelFileCache::fileCount(), filesBefore + 1);
    EXPECT_EQ(ModelFileCache::userCount(first->getModelImpl()), 3);
    EXPECT_NE(first->getModelContext(), second->getModelContext());
    EXPECT_NE(first->getParamIndex("PARAM_LATE"), second->getParamIndex("PARAM_LATE"));
    EXPECT_EQ(first->getParamIndex("PARAM_OTHER"), otherIndex);

    // A lone model of a copy that differs in its last byte: not shared, the reference.
    std::vector<uint8_t> other = bytes;
    ModelPtr lone;
    {
        ModelDesc d = stretchedQuad();
        d.canvasWidth += 1;
        other = fixture::writeModelFile(d);
        lone = loadBytes(other);
        ASSERT_NE(lone, nullptr);
        EXPECT_NE(lone->getModelImpl(), first->getModelImpl());
    }
    auto expected = [&](const Pose& pose) {
        apply(*lone, pose);
        return points(*lone);
    };

    // Interleaved frames with different poses: each model's vertices are its own.
    const Pose poses[][3] = {
        {{0, 0, 0}, {30, 1, 0}, {-15, 0.5f, 1}},
        {{10, 0.25f, 0.75f}, {10, 0.25f, 0.75f}, {-30, 1, 0.5f}},
        {{-30, 1, 1}, {0, 0, 0.25f}, {20, 0.75f, 0}},
    };
    Mesh2DModelOpenGL* models[] = {first.get(), second.get(), third.get()};
    for (const auto& frame : poses) {
        for (int k = 0; k < 3; ++k) apply(*models[k], frame[k]);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(points(*models[k]), expected(frame[k]));
        }
    }

    // Parts opacities belong to each model.
    first->setPartsOpacity("PARTS_B", 0.25f);
    EXPECT_FLOAT_EQ(first->getPartsOpacity("PARTS_B"), 0.25f);
    EXPECT_FLOAT_EQ(second->getPartsOpacity("PARTS_B"), 1.0f);

    // The data outlives the model that read it, and goes with its last user.
    first.reset();
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore + 2);  // the shared data and the lone copy
    apply(*second, {15, 0.5f, 0.5f});
    EXPECT_EQ(points(*second), expected({15, 0.5f, 0.5f}));
    third.reset();
    second.reset();
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore + 1);
    EXPECT_EQ(ModelFileCache::fileCount(), filesBefore + 1);  // the lone copy's file
    lone.reset();
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore);
    EXPECT_EQ(PartsData::INSTANCE_COUNT, partsBefore);
    EXPECT_EQ(ModelFileCache::fileCount(), filesBefore);

    // With no model of it alive, the file is read again.
    ModelPtr again = loadBytes(bytes);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ModelFileCache::userCount(again->getModelImpl()), 1);
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, dataBefore + 1);
}

TEST(SharedModelData, OwnedAndReloadedData) {
    const std::vector<uint8_t> bytes = fixture::writeModelFile(stretchedQuad());
    ModelPtr a = loadBytes(bytes);
    ModelPtr b = loadBytes(bytes);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ModelImpl* shared = a->getModelImpl();

    // Loading the same bytes into a model that already uses them keeps one use per model.
    ASSERT_EQ(AMesh2DModel::loadModel_exe(a.get(), bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(a->getModelImpl(), shared);
    EXPECT_EQ(ModelFileCache::userCount(shared), 2);

    // Data handed over by the caller is the model's own; replacing the shared data with it
    // lets go of one use only.
    const int before = ModelImpl::INSTANCE_COUNT;
    ModelImpl* own = new ModelImpl();
    own->initDirect();
    a->setModelImpl(own);
    EXPECT_FALSE(a->isModelImplShared());
    EXPECT_EQ(ModelFileCache::userCount(shared), 1);
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, before + 1);
    a.reset();  // deletes its own data
    EXPECT_EQ(ModelImpl::INSTANCE_COUNT, before);
    b->update();
    EXPECT_EQ(points(*b).size(), 8u);

    // A file that does not load is never shared: each attempt reads it and fails.
    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
    LogCapture log;
    unsigned int error = 0;
    EXPECT_EQ(loadBytes(cut, &error), nullptr);
    EXPECT_NE(error, 0u);
    error = 0;
    EXPECT_EQ(loadBytes(cut, &error), nullptr);
    EXPECT_NE(error, 0u);
    EXPECT_TRUE(log.contains("Load Model EOF Check Error"));
}

TEST(SharedModelData, AMotionFollowsAModelLoadedAgainWithAnotherParameterOrder) {
    ManualClock clock;
    ModelDesc xy, yx;
    xy.params = {{"PARAM_X", -10, 10, 0}, {"PARAM_Y", -10, 10, 0}};
    yx.params = {{"PARAM_Y", -10, 10, 0}, {"PARAM_X", -10, 10, 0}};
    const std::vector<uint8_t> second = fixture::writeModelFile(yx);
    ModelPtr model = loadDesc(xy);
    ASSERT_NE(model, nullptr);

    const char text[] = "$fadein=0\n$fadeout=0\nPARAM_Y=5,5,5,5\n";
    std::unique_ptr<Mesh2DMotion> motion(Mesh2DMotion::loadMotion(text, static_cast<int>(sizeof text - 1)));
    ASSERT_NE(motion, nullptr);
    motion->setLoop(true);
    MotionQueueManager queue;
    queue.startMotion(motion.get(), false);
    queue.updateParam(model.get());
    EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_Y"), 5.0f);

    // The same model object, new data: PARAM_Y now stands first.
    ASSERT_EQ(AMesh2DModel::loadModel_exe(model.get(), second.data(), static_cast<int>(second.size())), 0);
    clock.advance(20);
    queue.updateParam(model.get());
    EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_Y"), 5.0f);
    EXPECT_FLOAT_EQ(model->getParamFloat("PARAM_X"), 0.0f);
}
