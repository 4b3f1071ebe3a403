// The pose: its file, the reset of every group on a new model, the fading between the
// parts of a group, linked parts and the clock.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/M2DPose.h"
#include "support/Runtime.h"
#include "support/TestClock.h"
#include "support/TestModel.h"

using namespace mesh2d;
using mesh2d::framework::M2DPose;
using testsupport::ManualClock;
using testsupport::TestModel;

namespace {

std::unique_ptr<M2DPose> load(const std::string& text) {
    return std::unique_ptr<M2DPose>(M2DPose::load(text.data(), static_cast<int>(text.size())));
}

const char* const kArms = R"({"fade_in": 500, "parts_visible": [
  {"group": [{"id": "ARM_A", "link": ["HAND_A"]}, {"id": "ARM_B", "link": ["HAND_B"]}, {"id": "ARM_C"}]},
  {"group": [{"id": "FACE_A"}, {"id": "FACE_B", "link": null}]}
]})";

// A model with all parts of kArms, every part at opacity 0.5.
void addArms(TestModel& m) {
    for (const char* id : {"ARM_A", "ARM_B", "ARM_C", "HAND_A", "HAND_B", "FACE_A", "FACE_B"}) m.addParts(id, 0.5f);
}

std::vector<float> opacities(TestModel& m, std::initializer_list<const char*> ids) {
    std::vector<float> v;
    for (const char* id : ids) v.push_back(m.partsOpacity(id));
    return v;
}

void expectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << "at " << i;
}

}  // namespace

TEST(M2DPose, FadeInTime) {
    struct Case {
        const char* text;
        int fadeIn;
    };
    const Case cases[] = {
        {"{}", 500},
        {R"({"fade_in": 300})", 300},
        {R"({"fade_in": 250.7})", 250},
        {R"({"fade_in": 0})", 1},
        {R"({"fade_in": -20})", 1},
        {R"({"fade_in": null})", 500},
        {R"({"fade_in": "fast"})", 500},
        {"not json at all", 500},
        {"", 500},
    };
    testsupport::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(load(c.text)->getFadeInMSec(), c.fadeIn);
    }
    EXPECT_EQ(load("[ broken")->getGroupCount(), 0);
}

TEST(M2DPose, FileStructure) {
    auto pose = load(R"({"parts_visible": [
        {"group": [{"id": "A", "link": ["L1", "L2"]}, {"id": "B"}]},
        {"group": []},
        {"group": [{"id": "C", "link": null}]}]})");
    ASSERT_EQ(pose->getGroupCount(), 3);
    EXPECT_EQ(pose->getGroupSize(0), 2);
    EXPECT_EQ(pose->getGroupSize(1), 0);
    EXPECT_EQ(pose->getGroupSize(2), 1);
    const auto& parts = pose->getParts();
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_STREQ(parts[0].getPartsID().c_str(), "A");
    ASSERT_EQ(parts[0].getLink().size(), 2u);
    EXPECT_STREQ(parts[0].getLink()[1].getPartsID().c_str(), "L2");
    EXPECT_TRUE(parts[1].getLink().empty());
    EXPECT_STREQ(parts[2].getPartsID().c_str(), "C");
    EXPECT_TRUE(parts[2].getLink().empty());
}

TEST(M2DPose, FirstUpdateShowsTheFirstPartOfEveryGroup) {
    ManualClock clock;
    TestModel model;
    addArms(model);
    auto pose = load(kArms);
    pose->updateParam(model.model());
    expectNear(opacities(model, {"ARM_A", "ARM_B", "ARM_C", "FACE_A", "FACE_B"}), {1, 0, 0, 1, 0});
    expectNear(opacities(model, {"HAND_A", "HAND_B"}), {1, 0});  // links follow their parts
    struct Param {
        const char* id;
        float value;
    };
    const Param params[] = {{"VISIBLE:ARM_A", 1},  {"VISIBLE:ARM_B", 0},  {"VISIBLE:ARM_C", 0},
                            {"VISIBLE:FACE_A", 1}, {"VISIBLE:FACE_B", 0}, {"VISIBLE:HAND_A", 1},
                            {"VISIBLE:HAND_B", 1}};
    for (const Param& p : params) EXPECT_EQ(model.param(p.id), p.value) << p.id;
}

TEST(M2DPose, SwitchingFadesTheNewPartInAndTheOthersOut) {
    ManualClock clock;
    TestModel model;
    addArms(model);
    auto pose = load(kArms);
    pose->updateParam(model.model());
    // Motions switch ARM_B and ARM_C on: the first one switched on wins.
    model.setParam("VISIBLE:ARM_A", 0);
    model.setParam("VISIBLE:ARM_B", 1);
    model.setParam("VISIBLE:ARM_C", 1);
    struct Step {
        int64_t advance;
        std::vector<float> arms;  // A, B, C
    };
    const Step steps[] = {
        // B: 0 + 0.1 / 0.5. A: 1 - B = 0.8 would let 16 % through, so it keeps 1 - 0.15 / 0.8.
        {100, {0.8125f, 0.2f, 0}},
        {150, {1 - 0.15f / 0.5f, 0.5f, 0}},
        // From B at 0.5 on the curve is 1 - B, again held up so that 15 % at most shows through.
        {100, {1 - 0.15f / 0.3f, 0.7f, 0}},
        {200, {0, 1, 0}},
        {100, {0, 1, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.advance);
        clock.advance(s.advance);
        pose->updateParam(model.model());
        expectNear(opacities(model, {"ARM_A", "ARM_B", "ARM_C"}), s.arms);
        EXPECT_NEAR(model.partsOpacity("HAND_B"), model.partsOpacity("ARM_B"), 1e-6);
        EXPECT_NEAR(model.partsOpacity("HAND_A"), model.partsOpacity("ARM_A"), 1e-6);
    }
    // The other group was not touched by the switch.
    expectNear(opacities(model, {"FACE_A", "FACE_B"}), {1, 0});
}

TEST(M2DPose, AGroupWithNothingSwitchedOnShowsItsFirstPart) {
    ManualClock clock;
    TestModel model;
    addArms(model);
    auto pose = load(kArms);
    pose->updateParam(model.model());
    for (const char* id : {"VISIBLE:ARM_A", "VISIBLE:FACE_A"}) model.setParam(id, 0);
    model.setPartsOpacity("ARM_A", 0.1f);
    model.setPartsOpacity("FACE_A", 0.2f);
    model.setPartsOpacity("FACE_B", 0.9f);
    clock.advance(16);
    pose->updateParam(model.model());
    expectNear(opacities(model, {"ARM_A", "ARM_B", "ARM_C", "FACE_A", "FACE_B"}), {1, 0, 0, 1, 0});
}

TEST(M2DPose, ImmediateSwitchAndAClockThatGoesBack) {
    ManualClock clock;
    TestModel model;
    addArms(model);
    auto pose = load(R"({"fade_in": 0, "parts_visible": [{"group": [{"id": "ARM_A"}, {"id": "ARM_B"}]}]})");
    pose->updateParam(model.model());
    model.setParam("VISIBLE:ARM_A", 0);
    model.setParam("VISIBLE:ARM_B", 1);
    clock.advance(-5000);  // no fade at all for this frame
    pose->updateParam(model.model());
    expectNear(opacities(model, {"ARM_A", "ARM_B"}), {1, 0});
    clock.advance(1);  // 1 ms of a 1 ms fade-in
    pose->updateParam(model.model());
    expectNear(opacities(model, {"ARM_A", "ARM_B"}), {0, 1});
}

TEST(M2DPose, ANewModelIsResetAndMissingPartsTakeNoPart) {
    ManualClock clock;
    TestModel first;
    addArms(first);
    auto pose = load(kArms);
    pose->updateParam(first.model());
    first.setParam("VISIBLE:ARM_A", 0);
    first.setParam("VISIBLE:ARM_B", 1);
    clock.advance(1000);
    pose->updateParam(first.model());
    expectNear(opacities(first, {"ARM_A", "ARM_B"}), {0, 1});

    // The second model lacks ARM_A and HAND_B.
    TestModel second;
    for (const char* id : {"ARM_B", "ARM_C", "HAND_A", "FACE_A", "FACE_B"}) second.addParts(id, 0.5f);
    second.setParam("VISIBLE:ARM_B", 1);
    pose->updateParam(second.model());
    // The reset switches ARM_B off again. ARM_A, the group's first part, is missing: its
    // parameter exists but it takes no part, so with nothing else switched on the group
    // falls back to that missing first part and every part it has is hidden.
    EXPECT_TRUE(second.hasParam("VISIBLE:ARM_A"));
    EXPECT_EQ(second.param("VISIBLE:ARM_B"), 0);
    EXPECT_EQ(second.partsOpacity("HAND_A"), 0.5f);  // linked to the missing part: never copied
    expectNear(opacities(second, {"ARM_B", "ARM_C", "FACE_A", "FACE_B"}), {0, 0, 1, 0});
    second.setParam("VISIBLE:ARM_C", 1);
    clock.advance(250);
    pose->updateParam(second.model());
    expectNear(opacities(second, {"ARM_B", "ARM_C"}), {0, 0.5f});

    // Back on the first model: reset again.
    pose->updateParam(first.model());
    expectNear(opacities(first, {"ARM_A", "ARM_B", "HAND_A", "HAND_B"}), {1, 0, 1, 0});
}
