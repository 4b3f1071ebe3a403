/*
 * Builds the shared frame of a panel screen, has its list sized and takes the screen down again.
 * initPanel runs once at creation; fitToDrawer has an effect only after the screen has been put
 * into the drawer, and close undoes that attachment. The drawer is looked up by node name each
 * time rather than stored, so these steps depend on the screen's place in the node tree.
 */
#include "Scene/Talk/Layer/DrawerPanelLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/ScrollView.h"

DrawerPanelLayer::Header DrawerPanelLayer::closingHeader() {
    return {"init/Talk/bk_chat_green76.png", 39, vantor::Color4B(43, 43, 43, 255), "init/Talk/bt_close.png", 637};
}

DrawerPanelLayer::Header DrawerPanelLayer::returningHeader() {
    return {"init/Talk/header_green.png", 28, vantor::Color4B::WHITE, "init/Talk/bt_return.png", 45};
}

bool DrawerPanelLayer::initPanel(const std::string& nodeName, float listTop, const std::string& title, const Header& header) {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName(nodeName);

    _touch_listener = popup_parts::routeTouchesToLayer(this);

    _container = vantor::Layer::create();
    _scroll_view = talk_parts::topAnchoredList(1280 - listTop, this, _container);
    addChild(_scroll_view, 10);

    _panel = vantor::Sprite::create();
    // The sprite has no picture; this rectangle gives it the size that setContentSize below and
    // the touch test in onTouchBegan rely on.
    _panel->setTextureRect(vantor::Rect(0, 0, kPanelWidth, kPanelHeight));
    _panel->setAnchorPoint(vantor::Vec2(0.5f, 0));
    _panel->setPosition(vantor::Vec2(360, 0));
    addChild(_panel, 0);
    setContentSize(_panel->getContentSize());

    // The z values stack the parts: panel 0, shadow 1, strip 2, list 10, button 25, title 200. The
    // shadow or strip is left out when its picture gives no sprite.
    if (vantor::Sprite* shadow = vantor::Sprite::create("init/Talk/back_shadow80.png")) {
        shadow->setAnchorPoint(vantor::Vec2(0.5f, 0));
        shadow->setPosition(vantor::Vec2(360, -200));
        addChild(shadow, 1);
    }
    if (vantor::Sprite* strip = vantor::Sprite::create(header.strip)) {
        strip->setPosition(vantor::Vec2(360, 1093));
        addChild(strip, 2);
    }
    _title_label = QELFontUtil::createWithTTFBySystemFontArgument(title, "Helvetica", header.titleSize);
    _title_label->setTextColor(header.titleColour);
    _title_label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    _title_label->setPosition(vantor::Vec2(360, 1093));
    addChild(_title_label, 200);

    _header_button = vantor::MenuItemImage::create(header.button, header.button, [this](vantor::Ref*) { close(); });
    vantor::Menu* menu = vantor::Menu::create(_header_button);
    menu->setPosition(vantor::Vec2(header.buttonX, 1093));
    addChild(menu, 25);
    return true;
}

TalkScene* DrawerPanelLayer::drawer() const {
    return dynamic_cast<TalkScene*>(Utility::searchNodeByName(const_cast<DrawerPanelLayer*>(this), "TalkScene"));
}

void DrawerPanelLayer::fitToDrawer(const std::function<void()>& layOut) {
    TalkScene* talk = drawer();
    if (talk == nullptr) return;
    // Read before scrollMove, which may resize the list; the comparison afterwards spares a second
    // layout when the height stayed the same.
    const float laidOutFor = _scroll_view->getViewSize().height;
    talk->scrollMove(0);
    if (_scroll_view->getViewSize().height != laidOutFor) layOut();
}

void DrawerPanelLayer::close() {
    // Leaving the parent may release the last reference, so keep holds the object until this
    // method returns.
    vantor::RefPtr<DrawerPanelLayer> keep(this);
    // The drawer is searched for from this node, so its stack and bar are dealt with before the
    // node leaves its parent.
    if (TalkScene* talk = drawer()) {
        auto& layers = talk->scrollLayers;
        layers.erase(std::remove(layers.begin(), layers.end(), this), layers.end());
        if (talk->pageContainer != nullptr) {
            if (vantor::Node* bar = talk->pageContainer->getChildByName(barName())) bar->removeFromParentAndCleanup(true);
        }
    }
    removeFromParentAndCleanup(true);
}

bool DrawerPanelLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // The panel's bounding box is in this layer's coordinates, so the touch point is converted
    // before the test.
    return _panel != nullptr && _panel->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}
void DrawerPanelLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void DrawerPanelLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void DrawerPanelLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void DrawerPanelLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void DrawerPanelLayer::notice(const std::string& text) {
    vantor::Node* talk = Utility::searchNodeByName(this, "TalkScene");
    // The popup hangs on the drawer's parent, so it stays when this screen is removed.
    talk_popups::showOk(talk != nullptr ? talk->getParent() : nullptr, text, kNoticeZ);
}
