// The camera node: every scene's first child is its default camera. Drawing uses the
// one projection of the window; the camera marks which scene is being visited, so that
// touch handling can ask for the "visiting camera".
#pragma once

#include "2d/Node.h"

namespace vantor {

class Camera : public Node {
public:
    VANTOR_CREATE_FUNC(Camera)

    /// The camera of the scene being visited (drawn or dispatched to), or null.
    static Camera* getVisitingCamera();
    /// Set by the draw traversal and by touch dispatch around their walk; pass null after.
    static void setVisitingCamera(Camera* camera);

protected:
    Camera() = default;
};

} // namespace vantor
