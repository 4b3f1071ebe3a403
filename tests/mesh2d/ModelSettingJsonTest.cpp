// The model settings file: every getter over a few small model.json files, absent and
// null members, out-of-range entries, layout values and bytes that do not parse.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "framework/ModelSettingJson.h"
#include "support/Runtime.h"

using mesh2d::framework::ModelSetting;
using mesh2d::framework::ModelSettingJson;

namespace {

// Builds settings from in-memory JSON texts and compares what their getters return with literal
// values. A table of rows drives most checks: each row pairs a text with a lambda, and the loop
// constructs a new setting per row, so no row depends on calls made by an earlier one. Separate
// tests cover rejected input, merging of layout values into a caller's map, and how long returned
// pointers stay readable. This text is shared by three tests and holds odd entries on purpose,
// such as a textual "val", fractional fades, a null fade and an empty idle entry, so editing it
// shifts expectations in all three.
const char* const kFull = R"({
  "name": "forward1",
  "model": "forward1.moc",
  "textures": ["forward1.512/texture_00.png", "forward1.512/texture_01.png"],
  "texture_dir": "tex",
  "init_param": [{"id": "PARAM_ANGLE_X", "val": 10.5}, {"id": "PARAM_B", "val": "x"}],
  "init_parts_visible": [{"id": "PARTS_ARM", "val": 0.25}],
  "hit_areas": [{"id": "D_HEAD", "name": "head"}],
  "physics": "forward1.physics.json",
  "pose": "pose.json",
  "expressions": [{"name": "smile", "file": "smile.exp.json"}, {"name": "angry", "file": "angry.exp.json"}],
  "motions": {
    "run": [{"file": "run.mtn", "sound": "step.mp3", "fade_in": 500.9, "fade_out": 0}],
    "pause": [{"file": "pause_0.mtn"}, {"file": "pause_1.mtn", "fade_in": null, "fade_out": -250.7}],
    "idle": [{}]
  },
  "layout": {"width": 2, "center_x": 0}
})";

// Mixes nulls with scalars of the wrong type, because the two are expected to behave differently.
// The number 5 reads as the text "5.000000" and true reads as "true", while a null "model" reads
// as "", just as if the member were absent.
const char* const kNulls = R"({"name": 5, "model": null, "physics": null, "pose": true, "motions": null,
  "textures": null, "texture_dir": null})";

// Constructing a std::string from a null pointer is undefined, and getMotionGroupName is expected
// to return null past the last group. The marker also keeps null distinct from an empty string in
// the expected column.
std::string str(const char* s) { return s ? s : "(null)"; }

// Results are turned into text so that one table can hold strings, integers and floats. Floats go
// through std::to_string, which prints six decimals, so 0.25 must be written as "0.250000" in a
// row.
struct Case {
    const char* file;
    // Only a label for failure messages; the call itself is in the lambda, so a changed row needs
    // both kept in step.
    const char* getter;
    std::function<std::string(ModelSetting&)> read;
    std::string expected;
};

}  // namespace

TEST(ModelSettingJson, Getters) {
    using S = ModelSetting;
    const Case cases[] = {
        {kFull, "getModelName", [](S& s) { return str(s.getModelName()); }, "forward1"},
        {kFull, "getModelFile", [](S& s) { return str(s.getModelFile()); }, "forward1.moc"},
        {kFull, "getTextureNum", [](S& s) { return std::to_string(s.getTextureNum()); }, "2"},
        {kFull, "getTextureDir", [](S& s) { return str(s.getTextureDir()); }, "tex"},
        {kFull, "getTextureFile(1)", [](S& s) { return str(s.getTextureFile(1)); }, "forward1.512/texture_01.png"},
        {kFull, "getTextureFile(2)", [](S& s) { return str(s.getTextureFile(2)); }, "Error:index out of bounds"},
        {kFull, "getInitParamNum", [](S& s) { return std::to_string(s.getInitParamNum()); }, "2"},
        {kFull, "getInitParamID(0)", [](S& s) { return str(s.getInitParamID(0)); }, "PARAM_ANGLE_X"},
        {kFull, "getInitParamValue(0)", [](S& s) { return std::to_string(s.getInitParamValue(0)); }, "10.500000"},
        {kFull, "getInitParamValue(1)", [](S& s) { return std::to_string(s.getInitParamValue(1)); }, "0.000000"},
        {kFull, "getInitPartsVisibleNum", [](S& s) { return std::to_string(s.getInitPartsVisibleNum()); }, "1"},
        {kFull, "getInitPartsVisibleID(0)", [](S& s) { return str(s.getInitPartsVisibleID(0)); }, "PARTS_ARM"},
        {kFull, "getInitPartsVisibleValue(0)", [](S& s) { return std::to_string(s.getInitPartsVisibleValue(0)); },
         "0.250000"},
        {kFull, "getHitAreasNum", [](S& s) { return std::to_string(s.getHitAreasNum()); }, "1"},
        {kFull, "getHitAreaID(0)", [](S& s) { return str(s.getHitAreaID(0)); }, "D_HEAD"},
        {kFull, "getHitAreaName(0)", [](S& s) { return str(s.getHitAreaName(0)); }, "head"},
        {kFull, "getPhysicsFile", [](S& s) { return str(s.getPhysicsFile()); }, "forward1.physics.json"},
        {kFull, "getPoseFile", [](S& s) { return str(s.getPoseFile()); }, "pose.json"},
        {kFull, "getExpressionNum", [](S& s) { return std::to_string(s.getExpressionNum()); }, "2"},
        {kFull, "getExpressionName(1)", [](S& s) { return str(s.getExpressionName(1)); }, "angry"},
        {kFull, "getExpressionFile(0)", [](S& s) { return str(s.getExpressionFile(0)); }, "smile.exp.json"},
        {kFull, "getMotionGroupNum", [](S& s) { return std::to_string(s.getMotionGroupNum()); }, "3"},
        // File order, not sorted.
        {kFull, "group names",
         [](S& s) { return str(s.getMotionGroupName(0)) + "," + s.getMotionGroupName(1) + "," + s.getMotionGroupName(2); },
         "run,pause,idle"},
        {kFull, "getMotionGroupName(3)", [](S& s) { return str(s.getMotionGroupName(3)); }, "(null)"},
        {kFull, "getMotionNum(pause)", [](S& s) { return std::to_string(s.getMotionNum("pause")); }, "2"},
        {kFull, "getMotionNum(missing)", [](S& s) { return std::to_string(s.getMotionNum("missing")); }, "0"},
        {kFull, "getMotionFile(run, 0)", [](S& s) { return str(s.getMotionFile("run", 0)); }, "run.mtn"},
        {kFull, "getMotionSound(run, 0)", [](S& s) { return str(s.getMotionSound("run", 0)); }, "step.mp3"},
        {kFull, "getMotionFadeIn(run, 0)", [](S& s) { return std::to_string(s.getMotionFadeIn("run", 0)); }, "500"},
        {kFull, "getMotionFadeOut(run, 0)", [](S& s) { return std::to_string(s.getMotionFadeOut("run", 0)); }, "0"},
        {kFull, "only a file: sound", [](S& s) { return str(s.getMotionSound("pause", 0)); }, ""},
        {kFull, "only a file: fade-in", [](S& s) { return std::to_string(s.getMotionFadeIn("pause", 0)); }, "1000"},
        {kFull, "only a file: fade-out", [](S& s) { return std::to_string(s.getMotionFadeOut("pause", 0)); }, "1000"},
        {kFull, "null fade-in", [](S& s) { return std::to_string(s.getMotionFadeIn("pause", 1)); }, "1000"},
        {kFull, "negative fade-out", [](S& s) { return std::to_string(s.getMotionFadeOut("pause", 1)); }, "-250"},
        {kFull, "entry without a file", [](S& s) { return str(s.getMotionFile("idle", 0)); }, "NullValue"},
        // Entries of an absent group, or beyond the end of a group, are the error value.
        {kFull, "absent group: file", [](S& s) { return str(s.getMotionFile("missing", 0)); }, ""},
        {kFull, "absent group: sound", [](S& s) { return str(s.getMotionSound("missing", 0)); }, "Error:type mismatch"},
        {kFull, "absent group: fade-in", [](S& s) { return std::to_string(s.getMotionFadeIn("missing", 0)); }, "0"},
        {kFull, "beyond a group: file", [](S& s) { return str(s.getMotionFile("run", 3)); }, "Error:type mismatch"},
        {kFull, "beyond a group: fade-out", [](S& s) { return std::to_string(s.getMotionFadeOut("run", 3)); }, "0"},

        {"{}", "empty: getModelName", [](S& s) { return str(s.getModelName()); }, ""},
        {"{}", "empty: getModelFile", [](S& s) { return str(s.getModelFile()); }, ""},
        {"{}", "empty: getTextureNum", [](S& s) { return std::to_string(s.getTextureNum()); }, "0"},
        {"{}", "empty: getTextureDir", [](S& s) { return str(s.getTextureDir()); }, "NullValue"},
        {"{}", "empty: getPoseFile", [](S& s) { return str(s.getPoseFile()); }, ""},
        {"{}", "empty: getPhysicsFile", [](S& s) { return str(s.getPhysicsFile()); }, ""},
        {"{}", "empty: getMotionGroupNum", [](S& s) { return std::to_string(s.getMotionGroupNum()); }, "0"},
        {"{}", "empty: getMotionGroupName(0)", [](S& s) { return str(s.getMotionGroupName(0)); }, "(null)"},
        {"{}", "empty: getInitParamNum", [](S& s) { return std::to_string(s.getInitParamNum()); }, "0"},
        {"{}", "empty: getHitAreasNum", [](S& s) { return std::to_string(s.getHitAreasNum()); }, "0"},
        {"{}", "empty: getExpressionNum", [](S& s) { return std::to_string(s.getExpressionNum()); }, "0"},
        {"{}", "empty: getInitParamID(0)", [](S& s) { return str(s.getInitParamID(0)); }, "Error:type mismatch"},

        {kNulls, "null members: getModelFile", [](S& s) { return str(s.getModelFile()); }, ""},
        {kNulls, "number as text", [](S& s) { return str(s.getModelName()); }, "5.000000"},
        {kNulls, "bool as text", [](S& s) { return str(s.getPoseFile()); }, "true"},
        {kNulls, "null physics", [](S& s) { return str(s.getPhysicsFile()); }, ""},
        {kNulls, "null motions", [](S& s) { return std::to_string(s.getMotionGroupNum()); }, "0"},
        {kNulls, "null motions: group name", [](S& s) { return str(s.getMotionGroupName(0)); }, "(null)"},
        {kNulls, "null textures", [](S& s) { return std::to_string(s.getTextureNum()); }, "0"},
        {kNulls, "null texture_dir", [](S& s) { return str(s.getTextureDir()); }, "NullValue"},
        {R"({"motions": ["a", "b"]})", "motions not an object: group name",
         [](S& s) { return str(s.getMotionGroupName(0)); }, "(null)"},
    };
    for (const Case& c : cases) {
        // All rows share one assertion line, so without the label a failure would not say which
        // row broke.
        SCOPED_TRACE(c.getter);
        ModelSettingJson setting(c.file, static_cast<int>(std::strlen(c.file)));
        // The lambda copies the returned text into a std::string while the setting is still alive,
        // so the comparison never reads through a pointer owned by it.
        EXPECT_EQ(c.read(setting), c.expected);
    }
}

// Covers more than syntax errors: "[1, 2]", "42" and "\"text\"" are valid JSON whose root is not
// an object, and they must act like "{}" too.
TEST(ModelSettingJson, UnparsableBytesReadAsAnEmptyFile) {
    mesh2d::testsupport::LogCapture log;  // the parser reports its errors
    const char* const files[] = {"", "]", "not json", "[1, 2]", "42", "\"text\"", "{\"name\": "};
    for (const char* f : files) {
        SCOPED_TRACE(f);
        ModelSettingJson s(f, static_cast<int>(std::strlen(f)));
        // EXPECT_STREQ treats null and "" as different, so this also proves that the getter
        // returns a real empty string rather than null.
        EXPECT_STREQ(s.getModelName(), "");
        EXPECT_STREQ(s.getModelFile(), "");
        EXPECT_EQ(s.getTextureNum(), 0);
        EXPECT_EQ(s.getMotionGroupNum(), 0);
        EXPECT_EQ(s.getMotionGroupName(0), nullptr);
        EXPECT_EQ(s.getMotionNum("idle"), 0);
        std::map<std::string, float> layout;
        EXPECT_FALSE(s.getLayout(layout));
    }
    // Kept out of the loop because strlen on a null pointer is undefined; the length 0 is passed
    // by hand.
    ModelSettingJson none(nullptr, 0);
    EXPECT_STREQ(none.getPoseFile(), "");
}

// getLayout adds to the caller's map instead of replacing it, and its result tells whether the
// file supplied any entry: an empty object, an array and a missing member all give false.
TEST(ModelSettingJson, Layout) {
    struct Case {
        const char* file;
        bool result;
        std::map<std::string, float> expected;
    };
    // In the fourth row "keep" goes from 7 to 1, the text "x" is stored as 0 instead of being
    // skipped, and -0.5 compares exactly because a float can represent it.
    const Case cases[] = {
        {kFull, true, {{"width", 2}, {"center_x", 0}, {"keep", 7}}},
        {R"({"layout": {}})", false, {{"keep", 7}}},
        {R"({"layout": [1, 2]})", false, {{"keep", 7}}},
        {R"({"layout": {"keep": 1, "top": "x", "x": -0.5}})", true, {{"keep", 1}, {"top", 0}, {"x", -0.5f}}},
        {"{}", false, {{"keep", 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ModelSettingJson s(c.file, static_cast<int>(std::strlen(c.file)));
        // The seeded entry shows whether existing values survive; an empty map could not tell
        // merging from clearing.
        std::map<std::string, float> layout{{"keep", 7}};
        EXPECT_EQ(s.getLayout(layout), c.result);
        EXPECT_EQ(layout, c.expected);
    }
}

// Callers may hold returned pointers across later calls on the same setting, including the
// pointers to error texts.
TEST(ModelSettingJson, TextsLiveAsLongAsTheSetting) {
    ModelSettingJson s(kFull, static_cast<int>(std::strlen(kFull)));
    const char* model = s.getModelFile();
    const char* beyond = s.getTextureFile(9);
    const char* dir = s.getTextureDir();
    const char* sound = s.getMotionSound("missing", 0);
    // Repeats getters and provokes further errors with other indexes, so texts kept in a reused
    // buffer would be overwritten before the checks below.
    for (int i = 0; i < 3; ++i) {
        s.getModelFile();
        s.getTextureFile(10 + i);
        s.getInitParamID(7);
    }
    EXPECT_STREQ(model, "forward1.moc");
    EXPECT_STREQ(beyond, "Error:index out of bounds");
    EXPECT_STREQ(dir, "tex");
    EXPECT_STREQ(sound, "Error:type mismatch");
}
