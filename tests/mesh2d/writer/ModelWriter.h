// Describes a model in a few lines and writes it as a model file: header, the model object
// and the end mark. Deformers and drawables join the parts through ObjectDesc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StreamWriter.h"

namespace mesh2d {
namespace fixture {

struct ParamDefDesc {
    std::string id;
    float min = 0;
    float max = 1;
    float def = 0;
};

struct ParamPivotsDesc {
    std::string param;
    std::vector<float> pivots;
    // Written instead of the number of pivots when not -1 (a file that lies about it).
    int countOverride = -1;
};

struct PivotManagerDesc {
    std::vector<ParamPivotsDesc> params;
};

// Anything that writes itself as one object of the stream, such as a deformer or a
// drawable in a parts group.
class ObjectDesc {
public:
    virtual ~ObjectDesc() {}
    virtual void write(StreamWriter& w, int formatVersion) const = 0;
};

// Writes raw bytes in place of an object, for malformed files.
class RawObject : public ObjectDesc {
public:
    explicit RawObject(std::vector<uint8_t> bytes) : raw(std::move(bytes)) {}
    void write(StreamWriter& w, int formatVersion) const override {
        (void)formatVersion;
        w.writeRaw(raw);
    }

private:
    std::vector<uint8_t> raw;
};

struct PartsDesc {
    std::string id;
    bool visible = true;
    bool unusedFlag = false;
    std::vector<std::shared_ptr<ObjectDesc>> deformers;
    std::vector<std::shared_ptr<ObjectDesc>> drawables;
};

struct ModelDesc {
    std::vector<ParamDefDesc> params;
    std::vector<PartsDesc> parts;
    int canvasWidth = 400;
    int canvasHeight = 400;
    int version = format::kMaxFormatVersion;
    bool header = true;
    bool endMark = true;
    bool shareIds = true;
};

void writeParamDefFloat(StreamWriter& w, const ParamDefDesc& d);
void writeParamDefSet(StreamWriter& w, const std::vector<ParamDefDesc>& params);
void writeParamPivots(StreamWriter& w, const ParamPivotsDesc& d);
void writePivotManager(StreamWriter& w, const PivotManagerDesc& d);
void writePartsData(StreamWriter& w, const PartsDesc& d, int formatVersion);
void writeModelImpl(StreamWriter& w, const ModelDesc& d);
// The whole file: header with version byte, the model object, the end mark from version 8.
std::vector<uint8_t> writeModelFile(const ModelDesc& d);

}  // namespace fixture
}  // namespace mesh2d
