/*
 * Keeps the visiting camera in one weak reference that setter and getter share.
 */
#include "2d/Camera.h"

namespace vantor {
namespace {
WeakRef<Camera> g_visiting;
} // namespace

Camera* Camera::getVisitingCamera() { return g_visiting.get(); }

void Camera::setVisitingCamera(Camera* camera) { g_visiting.reset(camera); }

} // namespace vantor
