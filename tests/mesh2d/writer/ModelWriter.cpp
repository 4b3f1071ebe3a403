/*
 * Writes a model description from the outside in: writeModelFile puts the optional header and end
 * mark around the model object, which holds parameters, parts and canvas size. Parts write their
 * deformers and drawables through ObjectDesc and pass the version down, so each object can leave
 * out fields an older format lacks. One StreamWriter serves the whole file, which lets a later
 * object refer back to an earlier record.
 */
#include "ModelWriter.h"

namespace mesh2d {
namespace fixture {

using namespace format;

void writeParamDefFloat(StreamWriter& w, const ParamDefDesc& d) {
    w.beginClass(CLASS_PARAM_DEF_FLOAT);
    w.writeFloat(d.min);
    w.writeFloat(d.max);
    w.writeFloat(d.def);
    w.writeParamId(d.id);
    w.endClass();
}

void writeParamDefSet(StreamWriter& w, const std::vector<ParamDefDesc>& params) {
    w.beginClass(CLASS_PARAM_DEF_SET);
    w.beginVector(static_cast<uint32_t>(params.size()));
    for (const ParamDefDesc& p : params) writeParamDefFloat(w, p);
    w.endVector();
    w.endClass();
}

void writeParamPivots(StreamWriter& w, const ParamPivotsDesc& d) {
    w.beginClass(CLASS_PARAM_PIVOTS);
    w.writeParamId(d.param);
    // An override of 0 counts too. The list keeps its real length: override 5 with 3 pivots writes
    // 5, then 3 floats.
    w.writeInt(d.countOverride >= 0 ? d.countOverride : static_cast<int32_t>(d.pivots.size()));
    w.writeFloatArrayObject(d.pivots);
    w.endClass();
}

void writePivotManager(StreamWriter& w, const PivotManagerDesc& d) {
    w.beginClass(CLASS_PIVOT_MANAGER);
    w.beginVector(static_cast<uint32_t>(d.params.size()));
    for (const ParamPivotsDesc& p : d.params) writeParamPivots(w, p);
    w.endVector();
    w.endClass();
}

void writePartsData(StreamWriter& w, const PartsDesc& d, int formatVersion) {
    w.beginClass(CLASS_PARTS_DATA);
    // unusedFlag precedes visible, unlike in PartsDesc.
    w.writeBit(d.unusedFlag);
    w.writeBit(d.visible);
    w.writePartsDataId(d.id);
    w.beginVector(static_cast<uint32_t>(d.deformers.size()));
    for (const auto& o : d.deformers) o->write(w, formatVersion);
    w.endVector();
    w.beginVector(static_cast<uint32_t>(d.drawables.size()));
    for (const auto& o : d.drawables) o->write(w, formatVersion);
    w.endVector();
    w.endClass();
}

void writeModelImpl(StreamWriter& w, const ModelDesc& d) {
    w.beginClass(CLASS_MODEL_IMPL);
    writeParamDefSet(w, d.params);
    w.beginVector(static_cast<uint32_t>(d.parts.size()));
    // The version shapes the fields even when no header states it.
    for (const PartsDesc& p : d.parts) writePartsData(w, p, d.version);
    w.endVector();
    w.writeInt(d.canvasWidth);
    w.writeInt(d.canvasHeight);
    w.endClass();
}

std::vector<uint8_t> writeModelFile(const ModelDesc& d) {
    StreamWriter w(d.shareIds);
    if (d.header) {
        for (uint8_t b : kMagic) w.writeByte(b);
        w.writeByte(static_cast<uint8_t>(d.version));
    }
    writeModelImpl(w, d);
    // Both conditions must hold, so version 7 gets no mark even with endMark set.
    if (d.endMark && d.version >= kFirstVersionWithEndMark) w.writeUInt(kEndMark);
    return w.bytes();
}

}  // namespace fixture
}  // namespace mesh2d
