/*
 * Takes the window size from the director once, in init, and supplies do-nothing touch handlers,
 * so a subclass overrides just the ones it needs.
 */
#include "2d/Layer.h"

#include "base/Director.h"

namespace vantor {

bool Layer::init() {
    if (!Node::init()) return false;
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setIgnoreAnchorPointForPosition(true);
    return true;
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}

} // namespace vantor
