/*
 * Answers each settings query by walking the parsed JSON tree again; only converted texts are
 * stored. The constructor parses the bytes and puts an empty map in place of a root that is not an
 * object, so the getters need no test of the tree itself. Most lookups start at member(), and
 * texts pass through textOf(), which points either into the tree or into the texts list. Both live
 * until the destructor, which ends every text pointer handed out from them.
 */
#include "framework/ModelSettingJson.h"

#include "json/Json.h"
#include "json/Value.h"
#include "memory/UtMemory.h"
#include "type/LDString.h"

namespace mesh2d {
namespace framework {

namespace {
// Only null counts as absent: a number where a list is expected is still present and goes on to
// size() or textOf().
bool present(const Value& v) { return !v.isNull(); }
}  // namespace

ModelSettingJson::ModelSettingJson(const char* bytes, int length)
    : json(Json::parseFromBytes(bytes, length, nullptr)) {
    texts = new (UtMemory::tmpMemoryParam) LDVector<LDString*>(UtMemory::tmpMemoryParam);
    // This test must cover each case in which root() could not use the parsed root, since root()
    // looks at emptyRoot alone. An array at the top level parses, but is replaced too; json is
    // then still kept and deleted in the destructor.
    if (!json || !json->getRoot() || !json->getRoot()->isMap()) {
        emptyRoot = new (UtMemory::tmpMemoryParam) Map(UtMemory::tmpMemoryParam);
    }
}

ModelSettingJson::~ModelSettingJson() {
    // The list holds bare pointers, so its strings are deleted one by one before the list itself.
    if (texts) {
        for (int i = texts->size() - 1; i >= 0; --i) delete (*texts)[i];
        delete texts;
    }
    delete emptyRoot;
    delete json;
}

Value& ModelSettingJson::root() { return emptyRoot ? *emptyRoot : *json->getRoot(); }

Value& ModelSettingJson::member(const char* key) { return root()[LDString(key)]; }

const char* ModelSettingJson::textOf(Value& v) {
    // A string of the document keeps its characters as long as the document; everything
    // else (numbers, the shared null and error values) gets a copy of its text.
    if (v.isString() && !v.isError()) return static_cast<String&>(v).getText().c_str();
    // Each call for a value that is not a string adds another copy, even for the same member, so
    // repeated queries grow the list until this object is destroyed.
    LDString* copy = new (UtMemory::tmpMemoryParam)
        LDString(v.toString(LDString(""), LDString("")), UtMemory::tmpMemoryParam);
    if (!copy) return "";
    texts->push_back(copy);
    return copy->c_str();
}

const char* ModelSettingJson::optionalText(const char* key) {
    Value& v = member(key);
    return present(v) ? textOf(v) : "";
}

// Absent lists count as 0, so a loop bounded by the count never reaches the indexed getters.
int ModelSettingJson::countOf(const char* key) {
    Value& v = member(key);
    return present(v) ? v.size() : 0;
}

const char* ModelSettingJson::getModelName() { return optionalText("name"); }
const char* ModelSettingJson::getModelFile() { return optionalText("model"); }

int ModelSettingJson::getTextureNum() { return countOf("textures"); }
const char* ModelSettingJson::getTextureDir() { return textOf(member("texture_dir")); }
const char* ModelSettingJson::getTextureFile(int n) { return textOf(member("textures")[n]); }

int ModelSettingJson::getInitParamNum() { return countOf("init_param"); }
float ModelSettingJson::getInitParamValue(int n) {
    return static_cast<float>(member("init_param")[n][LDString("val")].toDouble(0));
}
const char* ModelSettingJson::getInitParamID(int n) { return textOf(member("init_param")[n][LDString("id")]); }

int ModelSettingJson::getInitPartsVisibleNum() { return countOf("init_parts_visible"); }
float ModelSettingJson::getInitPartsVisibleValue(int n) {
    return static_cast<float>(member("init_parts_visible")[n][LDString("val")].toDouble(0));
}
const char* ModelSettingJson::getInitPartsVisibleID(int n) {
    return textOf(member("init_parts_visible")[n][LDString("id")]);
}

int ModelSettingJson::getHitAreasNum() { return countOf("hit_areas"); }
const char* ModelSettingJson::getHitAreaID(int n) { return textOf(member("hit_areas")[n][LDString("id")]); }
const char* ModelSettingJson::getHitAreaName(int n) { return textOf(member("hit_areas")[n][LDString("name")]); }

const char* ModelSettingJson::getPhysicsFile() { return optionalText("physics"); }
const char* ModelSettingJson::getPoseFile() { return optionalText("pose"); }

int ModelSettingJson::getExpressionNum() { return countOf("expressions"); }
const char* ModelSettingJson::getExpressionName(int n) {
    return textOf(member("expressions")[n][LDString("name")]);
}
const char* ModelSettingJson::getExpressionFile(int n) {
    return textOf(member("expressions")[n][LDString("file")]);
}

// An unknown group gives 0 motions, the same as a group that is present but empty.
int ModelSettingJson::getMotionNum(const char* group) {
    Value& g = member("motions")[LDString(group)];
    return present(g) ? g.size() : 0;
}

int ModelSettingJson::getMotionGroupNum() { return countOf("motions"); }

// Unlike the other indexed getters this one checks its range: with two groups, -1 and 2 both give
// null.
const char* ModelSettingJson::getMotionGroupName(int n) {
    Value& motions = member("motions");
    if (!present(motions)) return nullptr;
    LDVector<LDString>* keys = motions.getKeys();
    if (!keys || n < 0 || n >= keys->size()) return nullptr;
    return (*keys)[n].c_str();
}

// Checks neither the group nor n; callers that need a default test the group before or the member
// after.
Value& ModelSettingJson::motionEntry(const char* group, int n) { return member("motions")[LDString(group)][n]; }

// The group is tested first, so an unknown one gives an empty text and not the text form of a
// missing entry.
const char* ModelSettingJson::getMotionFile(const char* group, int n) {
    if (!present(member("motions")[LDString(group)])) return "";
    return textOf(motionEntry(group, n)[LDString("file")]);
}

const char* ModelSettingJson::getMotionSound(const char* group, int n) {
    Value& sound = motionEntry(group, n)[LDString("sound")];
    return present(sound) ? textOf(sound) : "";
}

// The default of 1000 ms depends on absence, not on the value: a written 0 stays 0 and means no
// fade-in time.
int ModelSettingJson::getMotionFadeIn(const char* group, int n) {
    Value& v = motionEntry(group, n)[LDString("fade_in")];
    return present(v) ? v.toInt(0) : 1000;
}

int ModelSettingJson::getMotionFadeOut(const char* group, int n) {
    Value& v = motionEntry(group, n)[LDString("fade_out")];
    return present(v) ? v.toInt(0) : 1000;
}

// Entries of the same name are overwritten: a width of 1 already in the map becomes 2 if the file
// says 2. An empty layout object returns false, just as a missing one does.
bool ModelSettingJson::getLayout(std::map<std::string, float>& layout) {
    LDMap<LDString, Value*>* members = member("layout").getMap();
    if (!members) return false;
    for (int i = 0; i < members->size(); ++i) {
        LDPair<LDString, Value*>& m = members->pairAt(i);
        layout[m.first.c_str()] = m.second ? static_cast<float>(m.second->toDouble(0)) : 0.0f;
    }
    return members->size() > 0;
}

}  // namespace framework
}  // namespace mesh2d
