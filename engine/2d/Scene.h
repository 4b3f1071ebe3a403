// The scene: the root of a screen's node tree. It is window sized, positioned by its
// lower-left corner, and its first child is a default Camera; "the scene's main layer"
// is the first child after the camera.
#pragma once

#include "2d/Node.h"

namespace vantor {

class Camera;

class Scene : public Node {
public:
    VANTOR_CREATE_FUNC(Scene)

    bool init() override;
    /// The camera added by init (child 0).
    Camera* getDefaultCamera() const { return defaultCamera_.get(); }
    /// The first child after the default camera, or null.
    Node* getMainLayer() const;

    /// Draws the scene with its default camera as the visiting camera.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

protected:
    Scene() = default;

private:
    WeakRef<Camera> defaultCamera_;
};

} // namespace vantor
