/*
 * Turns model descriptions or raw bytes into loaded models and keeps what a model draws for later
 * checks. A description is first written to bytes, so both ways of loading meet in loadBytes. The
 * recording side appends one entry per drawTexture call, and the lookups walk those entries in
 * call order.
 */
#include "support/ModelFixtures.h"

#include "id/ID.h"

namespace mesh2d {
namespace testsupport {

ModelPtr loadBytes(const std::vector<uint8_t>& bytes, unsigned int* error) {
    Mesh2DModelOpenGL* model = Mesh2DModelOpenGL::loadModel(bytes.data(), static_cast<int>(bytes.size()));
    // Read right after the load, before another runtime call could change it, and fetched even
    // when the caller passes no error pointer.
    const unsigned int code = Mesh2D::getError();
    if (error) *error = code;
    return ModelPtr(model);
}

ModelPtr loadDesc(const fixture::ModelDesc& desc, unsigned int* error) { return loadBytes(fixture::writeModelFile(desc), error); }

void RecordingDrawParam::drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indices,
                                     float* vertices, float* uvs, float opacity, int colorCompositionType) {
    (void)indices;
    (void)uvs;
    // Two floats per vertex, so 4 vertices copy 8 floats. The copy stays valid when the caller
    // reuses its buffer; a null currentDrawDataID gives an empty name.
    Draw d{textureNo, indexCount, vertexCount, std::vector<float>(vertices, vertices + 2 * vertexCount), opacity,
           colorCompositionType, culling, currentDrawDataID ? currentDrawDataID->c_str() : ""};
    draws.push_back(d);
}

std::vector<std::string> RecordingDrawParam::names() const {
    std::vector<std::string> out;
    for (const Draw& d : draws) out.push_back(d.name);
    return out;
}

const RecordingDrawParam::Draw* RecordingDrawParam::find(const std::string& name) const {
    for (const Draw& d : draws) {
        // With repeated names the earliest draw wins.
        if (d.name == name) return &d;
    }
    return nullptr;
}

std::shared_ptr<fixture::MeshDesc> quadMesh(const std::string& id, const std::string& target, float x0, float y0,
                                            float x1, float y1, int drawOrder) {
    auto m = std::make_shared<fixture::MeshDesc>();
    m->id = id;
    m->target = target;
    m->points = {fixture::rectPoints(x0, y0, x1, y1)};
    m->uv = fixture::quadUv();
    m->indices = fixture::quadIndices();
    m->drawOrders = {drawOrder};
    return m;
}

std::shared_ptr<fixture::AffineDesc> affine(const std::string& id, const std::string& target,
                                            const fixture::AffineEntDesc& entry) {
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = id;
    a->target = target;
    a->entries = {entry};
    return a;
}

}  // namespace testsupport
}  // namespace mesh2d
