// Shared pieces of the model tests: loading a described model, a draw parameter set that
// records what the model context hands it, and small mesh descriptions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "DeformerWriter.h"
#include "ModelWriter.h"
#include "Mesh2D.h"
#include "Mesh2DModelOpenGL.h"
#include "graphics/DrawParam.h"

namespace mesh2d {
namespace testsupport {

struct ModelDeleter {
    void operator()(AMesh2DModel* m) const { delete m; }
};
using ModelPtr = std::unique_ptr<Mesh2DModelOpenGL, ModelDeleter>;

// Writes the description as a model file and loads it; null (with the code in *error when
// given) when loading refuses it.
ModelPtr loadDesc(const fixture::ModelDesc& desc, unsigned int* error = nullptr);
ModelPtr loadBytes(const std::vector<uint8_t>& bytes, unsigned int* error = nullptr);

// Records every drawTexture call with a copy of its vertices.
class RecordingDrawParam : public DrawParam {
public:
    struct Draw {
        int textureNo;
        int indexCount;
        int vertexCount;
        std::vector<float> vertices;
        float opacity;
        int type;
        bool culling;
        std::string name;
    };

    void setupDraw() override { ++setups; }
    void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indices, float* vertices, float* uvs,
                     float opacity, int colorCompositionType) override;
    // The names of the drawn drawables, in drawing order.
    std::vector<std::string> names() const;
    const Draw* find(const std::string& name) const;

    std::vector<Draw> draws;
    int setups = 0;
};

// A mesh of one quad (two triangles) over a rectangle, one pivot combination.
std::shared_ptr<fixture::MeshDesc> quadMesh(const std::string& id, const std::string& target, float x0, float y0,
                                            float x1, float y1, int drawOrder = 500);
std::shared_ptr<fixture::AffineDesc> affine(const std::string& id, const std::string& target,
                                            const fixture::AffineEntDesc& entry);

}  // namespace testsupport
}  // namespace mesh2d
