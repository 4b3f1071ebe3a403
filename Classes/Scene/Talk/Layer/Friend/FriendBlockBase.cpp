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
    auto* line = vantor::DrawNode::create();
    line->drawSegment(vantor::Vec2(0, 1), vantor::Vec2(720, 1), 0.5f, vantor::Color4F(0.792f, 0.827f, 0.851f, 0.502f));
    addChild(line, 3);
}

void FriendBlockBase::openAction() { slideTo(_open_position, true); }

void FriendBlockBase::closeAction() { slideTo(_close_position, false); }

void FriendBlockBase::slideTo(const vantor::Vec2& target, bool open) {
    if (_is_busy || _content == nullptr) return;
    _is_busy = true;
    _content->runAction(vantor::Sequence::create(
        vantor::EaseSineOut::create(vantor::MoveTo::create(kSlideSeconds, target)), vantor::CallFunc::create([this, open] {
            vantor::Node* button = getChildByTag(kButtonTag);
            if (auto* widget = dynamic_cast<vantor::Widget*>(button)) widget->setTouchEnabled(open);
            if (auto* menu = dynamic_cast<vantor::Menu*>(button)) menu->setEnabled(open);
            if (auto* item = dynamic_cast<vantor::MenuItem*>(button)) item->setEnabled(open);
            _is_busy = false;
        })));
}
