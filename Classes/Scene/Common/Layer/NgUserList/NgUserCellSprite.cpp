/*
 * Builds a block-list row in two stages and turns finished touches on it into taps. init stores
 * the record and callback and loads the background; the name, button and thumbnail wait for
 * onEnter. The listener accepts touches anywhere on the screen, so handleTouchEnded does all the
 * position tests. The record pointer is borrowed and must outlive the row; NgUserScrollLayer holds
 * both below itself.
 */
#include "Scene/Common/Layer/NgUserList/NgUserCellSprite.h"

#include "2d/Label.h"
#include "Scene/Common/Layer/NgUserList/NgUserCellData.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

NgUserCellSprite* NgUserCellSprite::create(TapCallback on_tap, NgUserCellData* record) {
    auto* row = new NgUserCellSprite();
    return vantor::autoreleaseIfInit(row, row->init(std::move(on_tap), record));
}

bool NgUserCellSprite::init(TapCallback on_tap, NgUserCellData* record) {
    if (!Sprite::initWithFile("init/Footer/Menu/NgUserList/bk_chat_white90.png")) return false;
    _record = record;
    _on_tap = std::move(on_tap);
    return true;
}

// Entering a second time adds nothing: _touch_listener and _built guard against another listener
// and another set of children.
void NgUserCellSprite::onEnter() {
    Sprite::onEnter();
    initEventListener();
    createContent();
}

void NgUserCellSprite::initEventListener() {
    if (_touch_listener != nullptr) return;
    _touch_listener = vantor::EventListenerTouchOneByOne::create();
    // Left unswallowed, the touch also reaches the other rows and the scroll view, so a drag that
    // begins on a row can still scroll.
    _touch_listener->setSwallowTouches(false);
    _touch_listener->onTouchBegan = [](vantor::Touch*, vantor::Event*) { return true; };
    _touch_listener->onTouchEnded = [this](vantor::Touch* touch, vantor::Event*) {
        handleTouchEnded(touch->getStartLocation(), touch->getLocation());
    };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_touch_listener, this);
}

void NgUserCellSprite::createContent() {
    if (_built || _record == nullptr) return;
    _built = true;
    const vantor::Size size = getContentSize();

    vantor::Label* name = QELFontUtil::createWithTTFBySystemFontArgument(_record->getNgUserName(), "Helvetica", 35.1f);
    name->setTextColor(vantor::Color4B(43, 43, 43, 255));
    name->setAnchorPoint(vantor::Vec2(0, 0.5f));
    name->setPosition(vantor::Vec2(130, 45));
    // z 200 is below the button's 300, so a long name runs beneath the button and does not cover
    // it.
    addChild(name, 200);

    if (vantor::Sprite* release = vantor::Sprite::create("init/Talk/bt_release.png")) {
        release->setPosition(vantor::Vec2(size.width - 100, size.height / 2));
        release->setScale(0.8f);
        addChild(release, 300, kReleaseButtonTag);
    }

    if (vantor::Sprite* thumbnail = vantor::Sprite::create("init/Talk/bk_thum_chara_alpha.png")) {
        thumbnail->setPosition(vantor::Vec2(60, 45));
        addChild(thumbnail, 150);
        TalkScene::getThumbnailRequest(thumbnail, fromString<int>(_record->getToUserMasterId()));
    }
}

void NgUserCellSprite::handleTouchEnded(const vantor::Vec2& start, const vantor::Vec2& end) {
    if (!Utility::containsPoint(this, start) || !Utility::containsPoint(this, end)) return;
    // Only the straight distance from start to end counts: (100,100) to (103,104) is 5 and passes,
    // (100,100) to (106,108) is exactly 10 and fails.
    if (start.distance(end) >= kTapSlop) return;
    // The row sits in the scroll view's container, so the view is two levels up. It is needed
    // because rows are also built above and below the visible part, where a touch must not count.
    vantor::Node* container = getParent();
    auto* view = dynamic_cast<vantor::ScrollView*>(container != nullptr ? container->getParent() : nullptr);
    if (view == nullptr) return;
    // The visible part of the list, in the list's coordinates; the list sits at the origin.
    const vantor::Rect visible(view->getPosition(), view->getViewSize());
    if (!visible.containsPoint(end)) return;
    // The end point alone decides: a touch that starts beside the button and ends on it is a
    // release tap.
    const bool on_release = Utility::containsPoint(getChildByTag(kReleaseButtonTag), end);
    if (_on_tap) _on_tap(_record, on_release);
}
