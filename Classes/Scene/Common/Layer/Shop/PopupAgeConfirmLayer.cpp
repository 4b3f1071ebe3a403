/*
 * Asks for an age bracket and reports the answer through callbacks. The owner calls create, then
 * setPopup, which builds all nodes and listeners, and adds the layer to its own tree. A touch ends
 * either in choose, which fades the popup and removes it, or in the outside listener, which just
 * calls onClose and leaves the removal to the owner. The flag chosen is shared by both ways, so
 * the first bracket taken shuts out the other answers.
 */
#include "Scene/Common/Layer/Shop/PopupAgeConfirmLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/Touch.h"
#include "ui/Button.h"

namespace {

constexpr const char* kFolder = "init/Purchase/PopupAgeConfirmLayer/";

vantor::Label* text(const std::string& words, const vantor::Color4B& colour) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(words, "Helvetica", 27);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    label->setTextColor(colour);
    label->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
    return label;
}

}  // namespace

// The pool owns the layer after autorelease, so the caller must add it to a parent to keep it.
// Null comes back when memory or init fails.
PopupAgeConfirmLayer* PopupAgeConfirmLayer::create() {
    auto* layer = new (std::nothrow) PopupAgeConfirmLayer();
    if (layer == nullptr) return nullptr;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool PopupAgeConfirmLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupAgeConfirmLayer::init()");
    touchListener = popup_parts::swallowAllTouches(this);
    return true;
}

// Call this once for a popup: it adds nodes and a listener without removing earlier ones. Empty
// callbacks are allowed, as each is tested before its call.
void PopupAgeConfirmLayer::setPopup(Callback over20, Callback between16And19, Callback under15, Callback onClose) {
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shade->setScale(10.f);
        shade->setPosition(360.f, 640.f);
        addChild(shade, 0, 0);
    }
    vantor::Sprite* frame = vantor::Sprite::create("init/Common/popup_620_800.png");
    // Without its picture the frame becomes an empty sprite, so the labels and buttons still have
    // a parent; w and h are then 0 and the contents centre on x = 0.
    if (frame == nullptr) frame = vantor::Sprite::create();
    frame->setPosition(360.f, 640.f);
    frame->setScale(0.f);
    addChild(frame, 1, kFrameTag);
    // The content size does not include the scale, so the layout can be worked out while the frame
    // is at scale 0.
    const float w = frame->getContentSize().width;
    const float h = frame->getContentSize().height;

    if (vantor::Sprite* bar = vantor::Sprite::create(std::string(kFolder) + "popup_title_bar_age_authentication.png")) {
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        bar->setPosition(w / 2, h);
        frame->addChild(bar, 0, 0);
    }
    if (vantor::Sprite* plate = vantor::Sprite::create(std::string(kFolder) + "bk_title_s.png")) {
        plate->setPosition(w / 2, 657.f);
        frame->addChild(plate, 1, 1);
    }
    const vantor::Color4B black(0, 0, 0, 255);
    struct Line {
        const char* words;
        float y;
        int tag;
        vantor::Color4B colour;
    };
    const Line lines[] = {
        {"コインを購入する前に...", 657.f, 2, vantor::Color4B(107, 63, 0, 255)},
        {"あなたの年齢によってコインを買える条件が\n決まっています。", 569.f, 3, black},
        {"あなたの年齢を教えてください。", 510.f, 4, black},
        {"上限なし", 370.f, 5, black},
        {"１ヶ月 ２，００００円まで", 215.f, 6, black},
        {"１ヶ月 ５，０００円まで", 60.f, 7, black},
    };
    for (const Line& l : lines) {
        vantor::Label* label = text(l.words, l.colour);
        label->setPosition(w / 2, l.y);
        frame->addChild(label, l.tag, l.tag);
    }

    struct Bracket {
        const char* image;
        float y;
        int tag;
        Callback callback;
    };
    const Bracket brackets[] = {{"bt_age3.png", 430.f, kOver20Tag, std::move(over20)},
                                {"bt_age2.png", 275.f, kBetween16And19Tag, std::move(between16And19)},
                                {"bt_age1.png", 120.f, kUnder15Tag, std::move(under15)}};
    for (const Bracket& b : brackets) {
        vantor::Button* button = vantor::Button::create(std::string(kFolder) + b.image, "", "");
        button->setPosition(w / 2, b.y);
        // The array ends with setPopup, so each button's listener takes its own copy of its
        // callback.
        const Callback callback = b.callback;
        button->addTouchEventListener([this, callback](vantor::Ref*, vantor::Widget::TouchEventType type) {
            // Acts on touch-down, so sliding off the button afterwards does not take the choice
            // back.
            if (type == vantor::Widget::TouchEventType::BEGAN) choose(callback);
        });
        frame->addChild(button, b.tag, b.tag);
    }

    // A touch that begins outside the frame closes the popup when it ends, wherever it ends.
    outsideListener = vantor::EventListenerTouchOneByOne::create();
    outsideListener->setSwallowTouches(true);
    outsideListener->onTouchBegan = [this](vantor::Touch* touch, vantor::Event*) {
        // Refusing the touch here means no end event comes for it. That keeps touches on the frame
        // from closing the popup, and with chosen set it keeps onClose from running during the
        // fade.
        return !chosen && !Utility::containsPoint(getChildByTag(kFrameTag), touch->getLocation());
    };
    const Callback close = std::move(onClose);
    outsideListener->onTouchEnded = [close](vantor::Touch*, vantor::Event*) {
        if (close) close();
    };
    // Tied to the frame, the listener takes its turn by the frame's place in the scene, after the
    // buttons drawn above it.
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        outsideListener.get(), frame);

    frame->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
}

void PopupAgeConfirmLayer::choose(const Callback& callback) {
    // One bracket: a second finger during the fade chooses nothing more.
    if (chosen) return;
    chosen = true;
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
    // The callback is copied because the actions run after choose has returned. It is called
    // before RemoveSelf, so the popup is still on its parent at that moment.
    runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::CallFunc::create([callback] {
                                           if (callback) callback();
                                       }),
                                       vantor::RemoveSelf::create(true), nullptr));
}
