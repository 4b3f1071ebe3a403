// The avatar-sized model both model benchmarks run: 30 meshes of 7 x 7 vertices (1470
// vertices) under 10 deformers in chains (affine and box-grid, up to four deep).
//
// With the framework parts the meshes of the eyes follow the two eye-opening parameters
// the blink writes, the hair meshes a parameter the hair physics drives, and two arm
// parts groups (one pose group) are added, so that every framework piece has work to do.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "DeformerWriter.h"
#include "ModelWriter.h"

namespace benchmodel {

namespace fixture = mesh2d::fixture;

using fixture::AffineEntDesc;
using fixture::BoxGridDesc;
using fixture::MeshDesc;
using fixture::ModelDesc;

constexpr int kMeshes = 30;
constexpr int kGrid = 6;  // cells per side of each mesh: 7 x 7 vertices
constexpr int kVerticesPerMesh = (kGrid + 1) * (kGrid + 1);

inline const char* const kParams[] = {"PARAM_ANGLE_X", "PARAM_ANGLE_Y", "PARAM_BODY_X", "PARAM_EYE_OPEN", "PARAM_MOUTH"};

// An affine deformer turning and moving with one or two parameters.
inline std::shared_ptr<fixture::AffineDesc> affineDeformer(const std::string& id, const std::string& target, float x, float y,
                                                    bool twoAxes) {
    auto a = std::make_shared<fixture::AffineDesc>();
    a->id = id;
    a->target = target;
    a->pivots.params.push_back({"PARAM_ANGLE_X", {-30, 0, 30}});
    if (twoAxes) a->pivots.params.push_back({"PARAM_BODY_X", {-10, 10}});
    const int combos = twoAxes ? 6 : 3;
    for (int k = 0; k < combos; ++k) {
        const float turn = static_cast<float>(k % 3 - 1);
        a->entries.push_back(AffineEntDesc{x + 4 * turn, y + (k >= 3 ? 3.0f : 0.0f), 1, 1, 8 * turn});
    }
    return a;
}

// A box grid bending with two parameters (four lattices).
inline std::shared_ptr<BoxGridDesc> gridDeformer(const std::string& id, const std::string& target, float x0, float y0, float x1,
                                          float y1) {
    auto g = std::make_shared<BoxGridDesc>();
    g->id = id;
    g->target = target;
    g->col = 4;
    g->row = 4;
    g->pivots = {{{"PARAM_ANGLE_X", {-30, 30}}, {"PARAM_ANGLE_Y", {-30, 30}}}};
    for (int k = 0; k < 4; ++k) {
        std::vector<float> lattice = fixture::gridLattice(4, 4, x0, y0, x1, y1);
        const float dx = (k & 1) ? 6.0f : -6.0f, dy = (k & 2) ? 4.0f : -4.0f;
        for (size_t i = 0; i < lattice.size(); i += 2) {
            const float bend = std::sin(static_cast<float>(i) * 0.37f);
            lattice[i] += dx * bend;
            lattice[i + 1] += dy * bend;
        }
        g->lattices.push_back(lattice);
    }
    return g;
}

inline ModelDesc avatarModel(bool frameworkParts = false) {
    ModelDesc d;
    d.canvasWidth = 512;
    d.canvasHeight = 512;
    d.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_ANGLE_Y", -30, 30, 0}, {"PARAM_BODY_X", -10, 10, 0},
                {"PARAM_EYE_OPEN", 0, 1, 1}, {"PARAM_MOUTH", 0, 1, 0}};
    // Chains: BODY > HEAD > FACE(grid) > EYES(affine) and > HAIR(grid) > BANGS(affine);
    // BODY > ARM_L > HAND_L(grid), BODY > ARM_R, and a root grid SKIRT.
    std::vector<std::shared_ptr<fixture::ObjectDesc>> deformers = {
        affineDeformer("BODY", "DST_BASE", 256, 300, true),
        affineDeformer("HEAD", "BODY", 0, -120, false),
        gridDeformer("FACE", "HEAD", -80, -80, 80, 80),
        affineDeformer("EYES", "FACE", 0.5f, 0.45f, false),
        gridDeformer("HAIR", "HEAD", -100, -110, 100, 60),
        affineDeformer("BANGS", "HAIR", 0.5f, 0.2f, false),
        affineDeformer("ARM_L", "BODY", -60, -40, true),
        gridDeformer("HAND_L", "ARM_L", -20, 60, 20, 100),
        affineDeformer("ARM_R", "BODY", 60, -40, true),
        gridDeformer("SKIRT", "DST_BASE", 180, 320, 330, 460),
    };
    // Meshes hang on each deformer in turn; points in the parent's space (the unit square
    // for a grid).
    const char* parents[] = {"BODY", "HEAD", "FACE", "EYES", "HAIR", "BANGS", "ARM_L", "HAND_L", "ARM_R", "SKIRT"};
    const bool gridParent[] = {false, false, true, false, true, false, false, true, false, true};
    std::vector<std::shared_ptr<fixture::ObjectDesc>> meshes;
    for (int i = 0; i < kMeshes; ++i) {
        const int p = i % 10;
        auto m = std::make_shared<MeshDesc>();
        m->id = "MESH_" + std::to_string(i);
        m->target = parents[p];
        const float x0 = gridParent[p] ? 0.1f : -30.0f, x1 = gridParent[p] ? 0.9f : 30.0f;
        fixture::gridMesh(*m, kGrid, kGrid, x0, x0, x1, x1);
        m->textureNo = i % 2;
        // Half the meshes change shape with one parameter, a third with two.
        const char* shapeParam = i % 2 ? "PARAM_EYE_OPEN" : "PARAM_MOUTH";
        if (frameworkParts && p == 3) shapeParam = i % 2 ? "PARAM_EYE_L_OPEN" : "PARAM_EYE_R_OPEN";
        if (frameworkParts && (p == 4 || p == 5)) shapeParam = "PARAM_HAIR_FRONT";
        m->pivots.params.push_back({shapeParam, {0, 1}});
        if (i % 3 == 0) m->pivots.params.push_back({"PARAM_ANGLE_Y", {-30, 30}});
        const int combos = i % 3 == 0 ? 4 : 2;
        std::vector<float> base = m->points[0];
        m->points.clear();
        for (int k = 0; k < combos; ++k) {
            std::vector<float> shaped = base;
            for (size_t v = 1; v < shaped.size(); v += 2) shaped[v] *= 1.0f - 0.1f * static_cast<float>(k);
            m->points.push_back(shaped);
        }
        m->drawOrders.assign(combos, 400 + 10 * (i % 20));
        m->opacities.assign(combos, 1.0f);
        meshes.push_back(m);
    }
    d.parts = {{"PARTS_AVATAR", true, false, deformers, meshes}};
    if (!frameworkParts) return d;

    d.params.push_back({"PARAM_EYE_L_OPEN", 0, 1, 1});
    d.params.push_back({"PARAM_EYE_R_OPEN", 0, 1, 1});
    d.params.push_back({"PARAM_HAIR_FRONT", 0, 1, 0});
    // Two drawings of the right arm, one shown at a time by the pose.
    for (const char* arm : {"PARTS_ARM_A", "PARTS_ARM_B"}) {
        std::vector<std::shared_ptr<fixture::ObjectDesc>> armMeshes;
        for (int k = 0; k < 2; ++k) {
            auto m = std::make_shared<MeshDesc>();
            m->id = std::string(arm) + "_MESH_" + std::to_string(k);
            m->target = "ARM_R";
            fixture::gridMesh(*m, kGrid, kGrid, -20.0f, 0.0f, 20.0f, 80.0f);
            m->textureNo = 1;
            m->pivots.params.push_back({"PARAM_BODY_X", {-10, 10}});
            const std::vector<float> base = m->points[0];
            std::vector<float> bent = base;
            for (size_t v = 0; v < bent.size(); v += 2) bent[v] += 0.1f * bent[v + 1];
            m->points = {base, bent};
            m->drawOrders.assign(2, 450);
            m->opacities.assign(2, 1.0f);
            armMeshes.push_back(m);
        }
        d.parts.push_back({arm, true, false, {}, armMeshes});
    }
    return d;
}

}  // namespace benchmodel
