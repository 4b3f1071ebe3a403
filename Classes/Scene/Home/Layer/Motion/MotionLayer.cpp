/*
 * Shows the motion buttons, passes the chosen name to the creator's callback and then removes
 * itself. onEnter sets up the touch listener and builds the buttons; a tap on a button goes
 * through onExecMotion, a touch elsewhere through onTouchBegan, and both end in removeButtons. The
 * _closing flag, set there, is what keeps a second tap or touch from starting anything again.
 */
#include "Scene/Home/Layer/Motion/MotionLayer.h"

#include <utility>
#include <vector>

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "ui/Button.h"

// One entry serves as the picture's file name part, the value given to onMotion and, by its index,
// the place in the grid, so reordering the names moves the buttons.
const char* const MotionLayer::kMotionNames[kMotionCount] = {"joy",   "bow",   "cheer",     "bye",
                                                             "laugh", "angry", "surprised", "comedy"};

namespace {

constexpr float kFlyOutSeconds = 0.2f;
constexpr float kFlyBackSeconds = 0.1f;
constexpr float kEaseRate = 2.f;

// For example i = 5 is column 5 % 4 = 1 of the lower row: x = 90 + 180 = 270, y = 875.
vantor::Vec2 gridPlace(int i) { return vantor::Vec2(90.f + 180.f * (i % 4), i < 4 ? 1035.f : 875.f); }

} // namespace

MotionLayer* MotionLayer::create(CanTouchCallback canTouch, MotionCallback onMotion) {
    auto* layer = new MotionLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(canTouch), std::move(onMotion)));
}

bool MotionLayer::init(CanTouchCallback canTouch, MotionCallback onMotion) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("MotionLayer::init()");
    _on_motion = std::move(onMotion);
    _can_touch = std::move(canTouch);
    return true;
}

void MotionLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    createMenuList();
}

void MotionLayer::initEventListener() {
    popup_parts::routeTouchesOnce(_touch_listener, this);
}

void MotionLayer::createMenuList() {
    // Set before the buttons are made: they start from this point, and removeButtons sends them
    // back to it.
    _gather_point = vantor::Vec2(640.f, 900.f);
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360.f, 640.f);
        addChild(shade, 0);
    }

    std::vector<std::string> images;
    std::vector<std::string> names;
    for (int i = 0; i < kMotionCount; ++i) {
        images.push_back(std::string("init/Main/Motion/Buttons/bt_motion_") + kMotionNames[i] + ".png");
        names.emplace_back(kMotionNames[i]);
    }
    for (size_t i = 0; i < images.size(); ++i) {
        vantor::Button* button = vantor::Button::create(images[i]);
        button->setPosition(_gather_point);
        // The button starts at size zero, so it shows only as the two parallel actions grow it and
        // carry it to its place.
        button->setScale(0.f);
        const vantor::Vec2 place = gridPlace(static_cast<int>(i));
        button->runAction(vantor::Spawn::create(
            vantor::ScaleTo::create(kFlyOutSeconds, 1.0f),
            vantor::EaseInOut::create(vantor::MoveTo::create(kFlyOutSeconds, place), kEaseRate), nullptr));
        // The handler outlives this method, so it takes its own copy of names; a reference to the
        // local vector would dangle by the first tap.
        button->addTouchEventListener([this, i, names](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED) return;
            // A closing picker has given its answer already.
            if (_closing) return;
            // An empty canTouch counts as permission. A refusal leaves the picker open, so the
            // player can try again.
            if (_can_touch && !_can_touch()) return;
            onExecMotion(names[i]);
            vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        });
        addChild(button, 0, kButtonTag);
    }
}

void MotionLayer::onExecMotion(const std::string& name) {
    // The creator's callback may take the picker off the scene; it stays alive for the close.
    vantor::RefPtr<MotionLayer> self(this);
    if (_on_motion) _on_motion(name);
    // Closing follows the callback even when that has already taken the layer off its parent. If
    // the callback started the close itself, this call returns at once.
    removeButtons();
}

void MotionLayer::removeButtons() {
    if (_closing) return;
    _closing = true;
    for (vantor::Node* child : getChildren()) {
        // The tag separates the buttons from the shade, which was added without one and so stays
        // in place.
        if (child->getTag() != kButtonTag) continue;
        child->runAction(vantor::Spawn::create(
            vantor::ScaleTo::create(kFlyBackSeconds, 0.f),
            vantor::EaseInOut::create(vantor::MoveTo::create(kFlyBackSeconds, _gather_point), kEaseRate), nullptr));
    }
    // The delay equals the time of the fly-back, so the layer and its children go only when the
    // buttons have shrunk away.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kFlyBackSeconds), vantor::RemoveSelf::create(true),
                                       nullptr));
}

bool MotionLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    // A touch during the close is still claimed, but removeButtons returns early and the running
    // removal is not restarted.
    removeButtons();
    return true;
}
void MotionLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void MotionLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void MotionLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
