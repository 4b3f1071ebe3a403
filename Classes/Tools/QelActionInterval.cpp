/*
 * Implements anchor-point moves that run over time and an instant texture swap. The move to an end
 * value reuses the update step of the move by a delta and only works out that delta when it
 * starts. A move must be started before it is updated, because starting records the anchor that
 * the steps build on.
 */
#include "Tools/QelActionInterval.h"

#include "2d/Node.h"
#include "2d/Sprite.h"
#include "base/Log.h"

using vantor::Vec2;

// --- AnchorPointMoveBy ---

AnchorPointMoveBy* AnchorPointMoveBy::create(float duration, const Vec2& delta) {
    auto* action = new AnchorPointMoveBy();
    return vantor::makeAction(action, action->initWithDuration(duration, delta));
}

bool AnchorPointMoveBy::initWithDuration(float duration, const Vec2& delta) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _delta = delta;
    return true;
}

AnchorPointMoveBy* AnchorPointMoveBy::clone() const { return create(getDuration(), _delta); }

AnchorPointMoveBy* AnchorPointMoveBy::reverse() const { return create(getDuration(), -_delta); }

void AnchorPointMoveBy::startWithTarget(vantor::Node* target) {
    ActionInterval::startWithTarget(target);
    // Both begin equal, so the first update finds no foreign change to add.
    _previous_anchor = _start_anchor = target->getAnchorPoint();
}

void AnchorPointMoveBy::update(float t) {
    vantor::Node* target = getTarget();
    if (!target) return;
    // What other actions changed since our last step is kept.
    const Vec2 current = target->getAnchorPoint();
    // With start 0.5 and delta 0.4, t = 0.5 sets 0.7. If another action then moves the anchor to
    // 0.8, the start becomes 0.6 and t = 1 ends at 1.0, keeping the extra 0.1.
    _start_anchor += current - _previous_anchor;
    const Vec2 next = _start_anchor + _delta * t;
    target->setAnchorPoint(next);
    _previous_anchor = next;
}

// --- AnchorPointMoveTo ---

AnchorPointMoveTo* AnchorPointMoveTo::create(float duration, const Vec2& endAnchor) {
    auto* action = new AnchorPointMoveTo();
    return vantor::makeAction(action, action->initWithDuration(duration, endAnchor));
}

bool AnchorPointMoveTo::initWithDuration(float duration, const Vec2& endAnchor) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _end_anchor = endAnchor;
    return true;
}

AnchorPointMoveTo* AnchorPointMoveTo::clone() const { return create(getDuration(), _end_anchor); }

AnchorPointMoveBy* AnchorPointMoveTo::reverse() const {
    vantor::assertLog(false, "reverse() not supported in AnchorPointMoveTo");
    vantor::log("%s function:%s line:%d", __FILE__, __func__, __LINE__);
    return nullptr;
}

void AnchorPointMoveTo::startWithTarget(vantor::Node* target) {
    AnchorPointMoveBy::startWithTarget(target);
    // The base start leaves _delta alone, so it is set here, afresh on each start: from 0.2 to an
    // end of 1.0 it is 0.8.
    _delta = _end_anchor - target->getAnchorPoint();
}

// --- ChangeTexture ---

ChangeTexture* ChangeTexture::create(const std::string& imagePath) {
    auto* action = new ChangeTexture();
    return vantor::makeAction(action, action->initWithChangeTexture(imagePath));
}

bool ChangeTexture::initWithChangeTexture(const std::string& imagePath) {
    _image_path = imagePath;
    return true;
}

ChangeTexture* ChangeTexture::clone() const { return create(_image_path); }

void ChangeTexture::update(float) {
    // The cast gives null for a missing target as well as for a node that is no sprite.
    if (auto* sprite = dynamic_cast<vantor::Sprite*>(getTarget())) sprite->setTexture(_image_path);
}
