/*
 * Sets up a window-sized root node with its own camera and makes that camera current while the
 * tree is visited. The camera is owned as a child and only weakly referenced here.
 */
#include "2d/Scene.h"

#include "2d/Camera.h"
#include "base/Director.h"

namespace vantor {

bool Scene::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    Camera* camera = Camera::create();
    if (!camera) return false;
    addChild(camera);
    defaultCamera_.reset(camera);
    return true;
}

Node* Scene::getMainLayer() const {
    bool seenCamera = false;
    for (Node* child : getChildren()) {
        if (child == defaultCamera_.get()) {
            seenCamera = true;
            continue;
        }
        // If the camera has been destroyed, the first child counts as the main layer; otherwise
        // children ahead of the camera are passed over.
        if (seenCamera || !defaultCamera_) return child;
    }
    return nullptr;
}

void Scene::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Saved and put back afterwards, so a visit nested inside another leaves the outer camera in
    // place.
    Camera* previous = Camera::getVisitingCamera();
    Camera::setVisitingCamera(getDefaultCamera());
    Node::visit(renderer, parentTransform, parentFlags);
    Camera::setVisitingCamera(previous);
}

} // namespace vantor
