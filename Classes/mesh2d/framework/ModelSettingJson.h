// The model settings file read from its JSON bytes. Every getter answers from the parsed
// tree; a member that is absent (or JSON null) gives the getter's default. Bytes that do
// not parse into an object read as a file without members.
#pragma once

#include "framework/ModelSetting.h"
#include "type/LDVector.h"

namespace mesh2d {

class Json;
class LDString;
class Value;

namespace framework {

class ModelSettingJson : public ModelSetting {
public:
    // Keeps no reference to the bytes.
    ModelSettingJson(const char* bytes, int length);
    ~ModelSettingJson() override;

    ModelSettingJson(const ModelSettingJson&) = delete;
    ModelSettingJson& operator=(const ModelSettingJson&) = delete;

    const char* getModelName() override;
    const char* getModelFile() override;
    int getTextureNum() override;
    const char* getTextureDir() override;
    const char* getTextureFile(int n) override;
    int getInitParamNum() override;
    float getInitParamValue(int n) override;
    const char* getInitParamID(int n) override;
    int getInitPartsVisibleNum() override;
    float getInitPartsVisibleValue(int n) override;
    const char* getInitPartsVisibleID(int n) override;
    int getHitAreasNum() override;
    const char* getHitAreaID(int n) override;
    const char* getHitAreaName(int n) override;
    const char* getPhysicsFile() override;
    const char* getPoseFile() override;
    int getExpressionNum() override;
    const char* getExpressionName(int n) override;
    const char* getExpressionFile(int n) override;
    int getMotionNum(const char* group) override;
    int getMotionGroupNum() override;
    const char* getMotionGroupName(int n) override;
    const char* getMotionFile(const char* group, int n) override;
    const char* getMotionSound(const char* group, int n) override;
    int getMotionFadeIn(const char* group, int n) override;
    int getMotionFadeOut(const char* group, int n) override;
    bool getLayout(std::map<std::string, float>& layout) override;

private:
    Value& root();
    Value& member(const char* key);
    // The value's text form, kept alive as long as this object.
    const char* textOf(Value& v);
    // The text of a root member, or "" when it is absent.
    const char* optionalText(const char* key);
    int countOf(const char* key);
    Value& motionEntry(const char* group, int n);

    Json* json;
    Value* emptyRoot = nullptr;
    LDVector<LDString*>* texts;
};

}  // namespace framework
}  // namespace mesh2d
