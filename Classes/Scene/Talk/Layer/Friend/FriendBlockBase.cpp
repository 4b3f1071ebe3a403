/*
 * Gives list blocks their under line and a one-at-a-time slide of their content. openAction() and
 * closeAction() both end in changeAction(), which guards itself with _is_busy and switches the
 * button's touch once the movement is over.
 */
#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"

#include "2d/DrawNode.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "ui/Widget.h"

void FriendBlockBase::onEnter() {
    Node::onEnter();
    createUnderLine();
}

void FriendBlockBase::createUnderLine() {
    auto* line = vantor::DrawNode::create(2.f);
    line->drawSegment(vantor::Vec2(0, 1), vantor::Vec2(720, 1), 1.f,
                      vantor::Color4F(202.f / 255.f, 211.f / 255.f, 217.f / 255.f, 128.f / 255.f));
    addChild(line, kUnderLineZ);
}

void FriendBlockBase::openAction() { changeAction(true, _open_position); }

void FriendBlockBase::closeAction() { changeAction(false, _close_position); }

void FriendBlockBase::changeAction(bool open, const vantor::Vec2& target) {
    if (_is_busy) return;
    vantor::Node* content = _content != nullptr ? _content : getChildByTag(kContentTag);
    // A block without content has nothing to slide; staying idle keeps later requests alive.
    if (content == nullptr) return;
    // Cleared here only by the sequence's last step, so stopping the content's actions midway
    // would leave the block refusing slides.
    _is_busy = true;
    content->runAction(vantor::Sequence::create(
        vantor::EaseSineOut::create(vantor::MoveTo::create(kSlideSeconds, target)), vantor::CallFunc::create([this, open] {
            setButtonTouch(open);
            _is_busy = false;
        })));
}

void FriendBlockBase::setButtonTouch(bool enabled) {
    // The casts accept three kinds of button; with no child under the tag they all give null and
    // nothing happens.
    vantor::Node* button = getChildByTag(kButtonTag);
    if (auto* widget = dynamic_cast<vantor::Widget*>(button)) widget->setTouchEnabled(enabled);
    if (auto* menu = dynamic_cast<vantor::Menu*>(button)) menu->setEnabled(enabled);
    if (auto* item = dynamic_cast<vantor::MenuItem*>(button)) item->setEnabled(enabled);
}
