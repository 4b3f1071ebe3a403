/*
 * Shows a frame with texts, two medals and a gauge, and plays the reply's steps on it one after
 * another. init leaves the building to the layer's first entry, when setup makes the frame, fills
 * it, starts the steps and opens it. A delay on the layer leads from each step to the next, while
 * the medals and the gauge move by actions of their own. A step finds what the previous one left
 * by its tags on the frame. The OK button ends the popup through close, whichever step is playing.
 */
#include "Scene/Common/Layer/Shop/StageProgressPopupLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Shop/StagePopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "ui/Button.h"

namespace {

const vantor::Color4B kBrown(107, 63, 0, 255);

// Gives null and adds nothing when the picture is missing, so callers that adjust the sprite
// further check the result first.
vantor::Sprite* place(vantor::Node* frame, const std::string& picture, const vantor::Vec2& at, int z, int tag) {
    vantor::Sprite* sprite = vantor::Sprite::create(picture);
    if (sprite == nullptr) return nullptr;
    sprite->setPosition(at);
    frame->addChild(sprite, z, tag);
    return sprite;
}

}  // namespace

StageProgressPopupLayer* StageProgressPopupLayer::create(const json11::Json& data, CloseCallback onClose) {
    auto* layer = new StageProgressPopupLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(data, std::move(onClose)));
}

bool StageProgressPopupLayer::init(const json11::Json& data, CloseCallback onClose) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StageProgressPopupLayer::init()");
    popup_parts::swallowAllTouches(this);
    _on_close = std::move(onClose);
    // data is captured by value because the callback runs after init has returned. The frame test
    // keeps a second entry from building the content and starting the steps again.
    setOnEnterCallback([this, data] {
        if (getFrame() == nullptr) setup(data);
    });
    return true;
}

// The order matters: the later calls look the frame up with getFrame(), so it must be added first.
// The first step is already under way while the frame grows.
void StageProgressPopupLayer::setup(const json11::Json& data) {
    stagepopup::addShadeAndFrame(this, "init/Common/popup_620_600.png");
    createStaticNodes(data);
    scaduleAnimation(data);
    runActionPopup();
}

// Positions are in the frame's own coordinates, and each child's tag equals its z-order. The
// numbers left free here belong to the parts that the steps replace.
void StageProgressPopupLayer::createStaticNodes(const json11::Json& data) {
    vantor::Node* frame = getFrame();
    if (frame == nullptr) return;
    const vantor::Size size = frame->getContentSize();
    const float w = size.width;
    if (vantor::Sprite* bar = place(frame, "init/Purchase/Common/popup_title_bar_month_stage.png",
                                    vantor::Vec2(w / 2, size.height), 0, 0)) {
        // Anchored at its top edge, the title bar hangs down from the upper border of the frame.
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
    }
    vantor::Label* description =
        stagepopup::messageLabel(data["message_description"].string_value(), vantor::Color4B::BLACK);
    description->setPosition(w / 2, 465.f);
    frame->addChild(description, 1, 1);
    place(frame, "init/Purchase/Common/bk_stage_up.png", vantor::Vec2(w / 2, 180.f), 2, 2);
    vantor::Label* progress = stagepopup::messageLabel(data["message_progress"].string_value(), kBrown);
    progress->setPosition(w / 2, 180.f);
    frame->addChild(progress, 3, 3);
    vantor::Button* ok = stagepopup::tapButton("init/Common/bt_ok.png", [this] { close(); });
    ok->setPosition(w / 2, 85.f);
    frame->addChild(ok, kOkTag, kOkTag);
    place(frame, "init/Purchase/Common/stage_now.png", vantor::Vec2(220.f, 411.f), 5, 5);
    place(frame, "init/Purchase/Common/stage_next.png", vantor::Vec2(400.f, 411.f), 6, 6);
    if (vantor::Sprite* arrow = place(frame, "init/Purchase/Common/arrow_right.png", vantor::Vec2(310.f, 338.f), 7, 7)) {
        arrow->setScale(0.5f);
    }
    // The gauge's background at 8 and its border at 12 leave 9 to 11 for the green fill, which is
    // therefore drawn between them.
    place(frame, "init/Purchase/Common/gauge_bk.png", vantor::Vec2(310.f, kGaugeY), 8, 8);
    place(frame, "init/Purchase/Common/gauge_fr.png", vantor::Vec2(310.f, kGaugeY), 12, 12);
}

void StageProgressPopupLayer::scaduleAnimation(const json11::Json& data) {
    // The completion does nothing: after the last step the popup stays as it is until OK is
    // tapped.
    runAnimationSequential(data["list"], 0, [] {});
}

// The steps are members of an object keyed "0", "1", "2" and so on, not array elements. json11
// gives null for a missing key, so the first gap ends the run: with "0", "1" and "3", two steps
// play.
bool StageProgressPopupLayer::hasData(const json11::Json& list, int index) {
    return !list[toString<int>(index)].is_null();
}

// Plays step index and arranges the following one. completion runs once the last step's time is
// over; a list without a step at index returns at once and does not call it.
void StageProgressPopupLayer::runAnimationSequential(const json11::Json& list, int index,
                                                     const std::function<void()>& completion) {
    if (!hasData(list, index)) return;
    const json11::Json& step = list[toString<int>(index)];
    vantor::Node* frame = getFrame();
    if (frame == nullptr) return;
    // The gauge parts are made anew for each step, so the previous ones go first; otherwise they
    // would pile up under the same tags.
    for (int tag : {kBarTag, kLeftCapTag, kRightCapTag}) frame->removeChildByTag(tag, true);

    vantor::Node* oldBefore = frame->getChildByTag(kMedalBeforeTag);
    vantor::Node* oldAfter = frame->getChildByTag(kMedalAfterTag);
    // Medals already on the frame mean that this is not the first step, so the new pair has to be
    // swapped in rather than simply shown.
    const bool followUp = oldBefore != nullptr && oldAfter != nullptr;
    if (followUp) {
        for (vantor::Node* old : {oldBefore, oldAfter}) {
            // Untagged while it shrinks, so the tags name the new step's medals at once.
            old->setTag(-1);
            old->runAction(vantor::Sequence::create(
                vantor::EaseBackIn::create(vantor::ScaleTo::create(kSwapSeconds, 0.f)), vantor::RemoveSelf::create(true)));
        }
    }
    auto medal = [&](const char* key, const vantor::Vec2& at, int z, int tag) {
        vantor::Sprite* sprite = vantor::Sprite::create(step[key].string_value());
        if (sprite == nullptr) return;
        sprite->setPosition(at);
        if (followUp) {
            sprite->setScale(0.f);
            // The wait equals the old medal's shrinking time, so the new one starts to grow when
            // the old one has gone; the swap takes twice kSwapSeconds.
            sprite->runAction(vantor::Sequence::create(
                vantor::DelayTime::create(kSwapSeconds),
                vantor::EaseBackOut::create(vantor::ScaleTo::create(kSwapSeconds, 0.6f))));
        } else {
            sprite->setScale(0.6f);
        }
        frame->addChild(sprite, z, tag);
    };
    medal("stage_medal_thumb_before", vantor::Vec2(220.f, 341.f), 13, kMedalBeforeTag);
    medal("stage_medal_thumb_after", vantor::Vec2(400.f, 341.f), 14, kMedalAfterTag);

    // Percentages become scale factors. For 25 to 75 and a bar 400 wide, the bar grows from scale
    // 0.25 to 0.75 and the right cap moves from kBarX + 100 to kBarX + 300. A value that is not a
    // number reads as 0.
    const float before = static_cast<float>(step["percent_before"].number_value()) / 100.f;
    const float after = static_cast<float>(step["percent_after"].number_value()) / 100.f;
    if (vantor::Sprite* left = vantor::Sprite::create("init/Purchase/Common/gauge_green_left.png")) {
        left->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
        left->setPosition(93.f, kGaugeY);
        frame->addChild(left, 9, kLeftCapTag);
    }
    vantor::Sprite* bar = vantor::Sprite::create("init/Purchase/Common/gauge_green.png");
    const float barWidth = bar != nullptr ? bar->getContentSize().width : 0.f;
    if (bar != nullptr) {
        // With the anchor on the left edge, scaling stretches the bar to the right only and its
        // start stays beside the left cap.
        bar->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
        bar->setPosition(kBarX, kGaugeY);
        bar->setScaleX(before);
        frame->addChild(bar, 10, kBarTag);
        bar->runAction(vantor::ScaleTo::create(kStepSeconds, after, 1.0f));
    }
    if (vantor::Sprite* right = vantor::Sprite::create("init/Purchase/Common/gauge_green_right.png")) {
        right->setAnchorPoint(vantor::Vec2(0.f, 0.5f));
        right->setPosition(kBarX + barWidth * before, kGaugeY);
        frame->addChild(right, 11, kRightCapTag);
        // Same duration and same linear course as the bar's scaling, which keeps the cap on the
        // bar's moving end.
        right->runAction(vantor::MoveTo::create(kStepSeconds, vantor::Vec2(kBarX + barWidth * after, kGaugeY)));
    }
    // A copy for the callback, which runs after the caller's reference may have ended.
    const json11::Json steps = list;
    // Runs on the layer, not on the frame, so that close can stop the chain. The delay matches the
    // gauge's duration: the next step begins when the gauge has arrived.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(kStepSeconds),
                                       vantor::CallFunc::create([this, steps, index, completion] {
                                           QelConsoleUtil::Log("debug: %d", index);
                                           if (hasData(steps, index + 1)) {
                                               runAnimationSequential(steps, index + 1, completion);
                                           } else if (completion) {
                                               completion();
                                           }
                                       })));
}

void StageProgressPopupLayer::runActionPopup() { stagepopup::runActionPopup(getFrame()); }

void StageProgressPopupLayer::close() {
    // Further taps during the fade end here, so the sound, the fade and the callback happen once.
    if (_closing) return;
    _closing = true;
    stagepopup::playButtonSound();
    // The steps still to come are the layer's own actions: the fade goes on, they stop.
    stopAllActions();
    // Must follow stopAllActions, because the fade is an action of this same layer and would be
    // stopped too. Gauge and medals run theirs on their own sprites and keep moving during the
    // fade.
    stagepopup::runClose(this, _on_close);
}
