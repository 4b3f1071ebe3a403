/*
 * Builds the touch controls for editing and removing posts: image buttons, a balloon that holds
 * two of them, and yes/no popups. The buttons all come from createButton, which decides what
 * counts as a tap, and the balloon wraps the caller's callbacks so that it closes before they run.
 * The popups share createPopup and differ only in their texts. Nothing is kept between calls; the
 * state lives in the closures stored in the nodes, and a control whose picture cannot be loaded
 * comes back as null.
 */
#include "Scene/Home/Layer/ThreadList/ThreadUIUtil.h"

#include <memory>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/ChatAndThreadPopupNoYesLayer.h"
#include "Tools/QELFontUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/Button.h"

vantor::Button* ThreadUIUtil::createButton(Callback callback, const std::string& image) {
    vantor::Button* button = vantor::Button::create(image, "", "", vantor::Widget::TextureResType::LOCAL);
    if (button == nullptr) return nullptr;
    // The button is captured raw because the listener is stored in the button itself; a counted
    // reference would keep it alive for good. A finger down at (100, 100) and up at (130, 140) has
    // moved exactly 50 and no longer counts as a tap.
    button->addTouchEventListener([button, callback](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        // A finger that slid is a scroll of the list under the button, not a tap.
        if (button->getTouchBeganPosition().distance(button->getTouchEndPosition()) >= kTapSlop) return;
        if (callback) callback();
    });
    return button;
}

vantor::Button* ThreadUIUtil::createButtonEdit(Callback callback) {
    return createButton(std::move(callback), "init/Thread/bt_down_arrow.png");
}

vantor::Button* ThreadUIUtil::createRemoveButton(Callback callback) {
    return createButton(std::move(callback), "init/Thread/bt_delete.png");
}

vantor::Button* ThreadUIUtil::createEditButton(Callback callback) {
    return createButton(std::move(callback), "init/Thread/bt_edit.png");
}

vantor::Sprite* ThreadUIUtil::createMenuBalloon(Callback onRemove, Callback onEdit) {
    vantor::Sprite* balloon = vantor::Sprite::create("init/Thread/balloon.png");
    if (balloon == nullptr) return nullptr;
    const float width = balloon->getContentSize().width;
    balloon->setScale(0.f);
    // Growth and setPosition both refer to the anchor, so the balloon unfolds from the point where
    // the caller puts it, 286 from its left side on the top edge. A picture of zero width falls
    // back to the middle, which avoids dividing by zero.
    balloon->setAnchorPoint(vantor::Vec2(width > 0 ? kBalloonAnchorX / width : 0.5f, 1.f));
    balloon->runAction(vantor::EaseExponentialOut::create(vantor::ScaleTo::create(kBalloonTime, 1.f)));

    // The balloon is captured raw: every holder of this step is the balloon's own child or
    // listener, which go with it.
    auto close = [balloon] {
        // The balloon stays in the tree while it shrinks and is removed only when that step has
        // ended.
        balloon->runAction(vantor::Sequence::create(vantor::EaseExponentialIn::create(vantor::ScaleTo::create(kBalloonTime, 0.f)),
                                                    vantor::RemoveSelf::create(), nullptr));
    };

    vantor::EventListenerTouchOneByOne* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [close, listener](vantor::Touch*, vantor::Event*) {
        close();
        // Taking the listener out at once keeps a second touch during the shrinking from starting
        // another close.
        vantor::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
        return false;  // the touch goes on to whatever lies under the balloon
    };
    // Bound to the balloon, the listener goes when the node goes. The buttons are children drawn
    // above it, so they are offered a touch first.
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, balloon);

    // Closing comes before the callback because the callback may take down the balloon's parent,
    // after which the raw pointer could not be used. An empty callback simply closes.
    auto withClose = [close](const Callback& callback) {
        return [close, callback] {
            close();
            if (callback) callback();
        };
    };
    if (vantor::Button* remove = createRemoveButton(withClose(onRemove))) {
        remove->setPosition(vantor::Vec2(kRemoveButtonX, kBalloonButtonY));
        balloon->addChild(remove);
    }
    if (vantor::Button* edit = createEditButton(withClose(onEdit))) {
        edit->setPosition(vantor::Vec2(kEditButtonX, kBalloonButtonY));
        balloon->addChild(edit);
    }
    return balloon;
}

ChatAndThreadPopupNoYesLayer* ThreadUIUtil::createPopup(Callback callback, const std::string& message,
                                                        const std::string& actionText, const std::string& cancelText) {
    vantor::Label* action = QELFontUtil::createWithTTFBySystemFontArgument(actionText, "Helvetica", kPopupLabelSize);
    action->setTextColor(vantor::Color4B(255, 0, 0, 255));
    vantor::Label* cancel = QELFontUtil::createWithTTFBySystemFontArgument(cancelText, "Helvetica", kPopupLabelSize);
    cancel->setTextColor(vantor::Color4B(0, 0, 255, 255));
    ChatAndThreadPopupNoYesLayer* popup = ChatAndThreadPopupNoYesLayer::create();
    if (popup == nullptr) return nullptr;
    // Labels and callbacks follow the same order, cancel first and action second; swapping one
    // pair alone would make the blue face run the caller's callback.
    popup->setPopup(message, cancel, action, [] {}, [callback] {
        if (callback) callback();
    });
    return popup;
}

ChatAndThreadPopupNoYesLayer* ThreadUIUtil::createRemovePopup(Callback callback) {
    return createPopup(std::move(callback), "コメントを削除しますか？", "削除する", "キャンセル");
}

ChatAndThreadPopupNoYesLayer* ThreadUIUtil::createEditPopup(Callback callback) {
    return createPopup(std::move(callback), "コメントを編集しますか？", "編集する", "キャンセル");
}
