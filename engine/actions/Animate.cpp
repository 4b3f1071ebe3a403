/*
 * Maps the interval's progress t (0 to 1) to a frame step counted across all loops and puts that
 * step's frame on the target sprite. Starting resolves the sprite, stores the frame to give back
 * and shows the first one; each update touches the sprite only when the step has changed; stopping
 * hands the stored frame back and forgets the sprite.
 */
#include "actions/Animate.h"

#include <algorithm>
#include <cmath>

#include "2d/Animation.h"
#include "2d/Sprite.h"
#include "base/Log.h"
#include "image/SpriteFrame.h"

namespace vantor {

Animate::Animate() = default;
Animate::~Animate() = default;

Animate* Animate::create(Animation* animation) {
    auto* action = new Animate();
    return makeAction(action, action->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) return false;
    animation_.reset(animation);
    // A loop count of 0 is taken as 1 here and in update(), so duration and step count stay in
    // agreement.
    return initWithDuration(animation->getDuration() * static_cast<float>(std::max(1u, animation->getLoops())));
}

Animate* Animate::clone() const { return create(animation_->clone()); }

Animate* Animate::reverse() const {
    Animation* reversed = animation_->clone();
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* copy = Animation::createWithSpriteFrames(frames, reversed->getDelayPerUnit(), reversed->getLoops());
    // The flag is not among the arguments above, so it is carried over separately.
    copy->setRestoreOriginalFrame(reversed->getRestoreOriginalFrame());
    return create(copy);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    assertLog(sprite_ != nullptr, "Animate: the target is not a sprite");
    // Read before the first frame is set below; read later, it would be the animation's own frame.
    originalFrame_.reset(sprite_ && animation_->getRestoreOriginalFrame() ? sprite_->getSpriteFrame() : nullptr);
    shownIndex_ = -1;
    // The first frame shows from the start, before the first step.
    if (sprite_ && !animation_->getFrames().empty()) {
        sprite_->setSpriteFrame(animation_->getFrames().front().get());
        shownIndex_ = 0;
    }
}

void Animate::update(float t) {
    const auto& frames = animation_->getFrames();
    if (!sprite_ || frames.empty()) return;
    const long perLoop = static_cast<long>(frames.size());
    const long total = perLoop * static_cast<long>(std::max(1u, animation_->getLoops()));
    // A small tolerance so that a step landing on a frame boundary shows the new frame
    // despite rounding in the summed frame times.
    long index = static_cast<long>(std::floor(static_cast<double>(t) * static_cast<double>(total) + 1e-4));
    // With 4 frames and 2 loops, total is 8: t = 0.625 gives step 5, frame 5 % 4 = 1. At t = 1 the
    // floor gives 8, which the clamp turns into 7, the last valid step.
    index = std::clamp(index, 0L, total - 1);
    if (index == shownIndex_) return;
    shownIndex_ = index;
    sprite_->setSpriteFrame(frames[static_cast<size_t>(index % perLoop)].get());
}

void Animate::stop() {
    if (sprite_ && originalFrame_) sprite_->setSpriteFrame(originalFrame_.get());
    originalFrame_.reset();
    sprite_ = nullptr;
    ActionInterval::stop();
}

} // namespace vantor
