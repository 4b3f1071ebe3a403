// The model viewer's process-wide manager: starts the runtime (nested in the game's own
// start, if any), installs a platform manager of its own for as long as it lives, and
// holds the viewer's models.
//
// The manager installed before the viewer is remembered and put back by releaseInstance:
// the viewer never leaves a running game without its platform manager. Release the
// viewer last, after everything that uses its models.
#pragma once

#include <string>
#include <vector>

#include "2d/Layer.h"

class LAppModel;
class PlatformManager;

namespace mesh2d {
namespace framework {
class IPlatformManager;
class M2DMatrix44;
}  // namespace framework
}  // namespace mesh2d

class LAppMesh2DManager : public vantor::Layer {
public:
    // The folder of the viewer's first model under the writable path, and its settings file.
    static constexpr const char* kModelFolder = "Resources/Mesh2D/100/";
    static constexpr const char* kModelFile = "forward1.512.model.json";
    // The folder (around kModelFolder) of the four facing settings files that a walking
    // model is loaded again from; what they name is read from here too.
    static constexpr const char* kFacingFolder = "Resources/Mesh2D/";

    // Made on first use.
    static LAppMesh2DManager* getInstance();
    // Deletes the manager with its models and stops its runtime start; the platform
    // manager installed before the viewer is installed again.
    static void releaseInstance();
    static bool hasInstance() { return instance != nullptr; }

    // A new model from the viewer's folder at that scale, playing "idle" at (0, 0.8).
    void addModel(float scale);
    void removeModel();
    // The drag point (view units) for every model's face.
    void onDrag(float x, float y);
    // Every model walks toward the tapped point (view units).
    void onTap(float x, float y);
    // Every model that stands still walks somewhere.
    void updateOne(float dt);
    // One frame of every model: update, then draw under the projection.
    void onUpdate();
    // Not owned; none by default.
    void setViewMatrix(mesh2d::framework::M2DMatrix44* m) { viewMatrix = m; }

    int getModelCount() const { return static_cast<int>(models.size()); }
    LAppModel* getModel(int i) const { return models[static_cast<size_t>(i)]; }
    mesh2d::framework::IPlatformManager* getPlatformManager() const;

private:
    LAppMesh2DManager();
    ~LAppMesh2DManager() override;

    std::vector<LAppModel*> models;
    mesh2d::framework::M2DMatrix44* viewMatrix = nullptr;
    PlatformManager* ownManager = nullptr;
    mesh2d::framework::IPlatformManager* previousManager = nullptr;

    static LAppMesh2DManager* instance;
};
