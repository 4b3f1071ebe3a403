/*
 * Fills the picker from one socket reply and then lets tabs, stamps and shop buttons drive it.
 * init builds two empty scroll views, joins both sockets and only then asks for the packages.
 * receiveGetPossessionStamp turns the reply into tabs, and a tab's select swaps the grid through
 * setStampScroll and moves the highlight among the owner's _highlights. Choosing a stamp, opening
 * the shop and touching outside lead to removeDisplay, whose _closing flag makes later stamp
 * choices, shop presses and replies do nothing until the layer is gone.
 */
#include "Scene/Talk/Layer/Stamp/StampChoiceLayer.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Common/Layer/StampShop/StampShopLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "ui/Button.h"

namespace {
constexpr const char* kShadePicture = "init/Common/back_shadow_wide50.png";
constexpr const char* kBackgroundPicture = "init/Talk/stamp/bk_stamp.png";
constexpr const char* kStripShopPicture = "init/Talk/new_talk/button/bt_stamp_shop.png";
constexpr const char* kEmptyShopPicture = "init/Talk/new_talk/button/bt_shop.png";
constexpr float kStampScale = 0.55f;
constexpr float kCellSide = 154.f;
constexpr int kGridMargin = 17;

// With the anchor honoured and set to the bottom centre, a view 720 wide placed at x 0 covers x
// -360 to 360, which fits the picker's layout around x 0.
vantor::ScrollView* horizontalView(const vantor::Size& size, vantor::Layer* container, vantor::ScrollViewDelegate* delegate) {
    vantor::ScrollView* view = vantor::ScrollView::create(size, container);
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    view->setDirection(vantor::ScrollView::Direction::HORIZONTAL);
    view->setDelegate(delegate);
    return view;
}
}

// --- PackageBlockSprite ---

void StampChoiceLayer::PackageBlockSprite::setBlock(const json11::Json& package, StampChoiceLayer* owner) {
    _owner = owner;
    _stamp_package_list_id = package["stamp_package_list_id"].int_value();
    _name = package["name"].string_value();
    _image_path_thumbnail_gray = package["image_path_thumbnail_gray"].string_value();
    _stamp_list = package["stamp_list"];

    _highlight = vantor::Sprite::create(package["image_path_thumbnail"].string_value());
    if (_highlight == nullptr) _highlight = vantor::Sprite::create();
    // receiveGetPossessionStamp shows entry 0 together with the first tab's stamps, so this list
    // has to keep the order of the tabs.
    owner->_highlights.insert(_highlight);

    // Both states use the grey picture, because selection is shown by the highlight laid over the
    // menu at z 2 and not by the item itself.
    auto* item = vantor::MenuItemImage::create(_image_path_thumbnail_gray, _image_path_thumbnail_gray,
                                               [this](vantor::Ref*) { select(); });
    const vantor::Size itemSize = item->getContentSize();
    ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
    menu->setScrollView(owner->_tab_view, nullptr, nullptr);
    menu->setPosition(vantor::Vec2(itemSize.width / 2, itemSize.height / 2));
    item->setPosition(vantor::Vec2(0, 0));
    addChild(menu, 1);
    // The strip is laid out from this size. Without it the tab would add nothing to the strip's
    // width and the next tab would land on top of it.
    setContentSize(vantor::Size(itemSize.width * item->getScaleX(), itemSize.height * item->getScaleY()));
    _highlight->setPosition(vantor::Vec2(itemSize.width / 2, itemSize.height / 2));
    addChild(_highlight, 2);
}

void StampChoiceLayer::PackageBlockSprite::select() {
    if (_owner == nullptr) return;
    _owner->setStampScroll(_stamp_list);
    _owner->setupSelectedImage();
    if (_highlight != nullptr) _highlight->setVisible(true);
}

// --- StampChoiceLayer ---

StampChoiceLayer* StampChoiceLayer::create(vantor::Sprite* anchor) {
    auto* layer = new StampChoiceLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(anchor));
}

bool StampChoiceLayer::init(vantor::Sprite* anchor) {
    if (!Layer::init()) return false;
    setName("StampChoiceLayer");
    _anchor = anchor;

    _touch_listener = popup_parts::routeTouchesToLayer(this);

    if (vantor::Sprite* shade = vantor::Sprite::create(kShadePicture)) {
        shade->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        shade->setPosition(vantor::Vec2(0, 0));
        addChild(shade, 0);
    }
    _background = vantor::Sprite::create(kBackgroundPicture);
    if (_background == nullptr) _background = vantor::Sprite::create();
    _background->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    _background->setPosition(vantor::Vec2(0, 0));
    _background->setScaleY(kBackgroundScaleY);
    addChild(_background, 1);

    _tab_container = vantor::Layer::create();
    _tab_view = horizontalView(vantor::Size(720, 80), _tab_container, this);
    _tab_view->setPosition(vantor::Vec2(0, 0));
    addChild(_tab_view, 3);
    _grid_container = vantor::Layer::create();
    _grid_view = horizontalView(vantor::Size(720, 314), _grid_container, this);
    _grid_view->setPosition(vantor::Vec2(0, 80));
    addChild(_grid_view, 4);

    // Registering comes before the request, so that the reply cannot arrive while the layer is not
    // listening; the strip and grid it fills already exist by now.
    TalkSocket::addDelegate(this);
    TalkSocketArea::addDelegate(this);
    TalkSocketArea::emit("get_possession_stamp", "[]");
    return true;
}

vantor::Node* StampChoiceLayer::makeShopButton(const char* picture) {
    vantor::Button* button = vantor::Button::create(picture);
    button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::BEGAN) openShop();
    });
    return button;
}

void StampChoiceLayer::receiveGetPossessionStamp(std::string data) {
    // Both sockets deliver this event; the picker fills once.
    if (_closing || _tab_width > 0 || !_tabs.empty()) return;
    std::string error;
    // Text that fails to parse gives a null value, whose array_items() is empty, so a bad reply
    // ends in the same no-stamp notice as an empty list.
    const json11::Json packages = json11::Json::parse(data, error);

    vantor::Node* shop = makeShopButton(kStripShopPicture);
    const vantor::Size shopSize = shop->getContentSize();
    shop->setPosition(vantor::Vec2(shopSize.width / 2, shopSize.height / 2));
    _tab_container->addChild(shop, 1);

    for (const json11::Json& package : packages.array_items()) {
        PackageBlockSprite* tab = PackageBlockSprite::create();
        tab->setBlock(package, this);
        _tab_container->addChild(tab, 1);
        _tabs.push_back(tab);
    }
    // New highlight sprites start out visible, so all are hidden before the first one is shown.
    setupSelectedImage();
    if (_highlights.size() > 0) _highlights[0]->setVisible(true);

    // The width starts from the shop button, so it is above 0 even when no package came, as long
    // as the button has a width; the check at the top then refuses the second socket's reply too.
    _tab_width = static_cast<int>(shopSize.width);
    for (PackageBlockSprite* tab : _tabs) _tab_width = static_cast<int>(_tab_width + tab->getContentSize().width * tab->getScale());
    // x repeats the sum above with the same truncation to int at every step, so it finishes equal
    // to _tab_width. With a shop button 100 wide and two tabs of 90.5, the tabs stand at 100 and
    // 190 and the strip is 280 wide.
    int x = static_cast<int>(shopSize.width);
    for (PackageBlockSprite* tab : _tabs) {
        tab->setPosition(vantor::Vec2(static_cast<float>(x), 0));
        x = static_cast<int>(x + tab->getContentSize().width * tab->getScale());
    }
    _tab_view->setContentSize(vantor::Size(static_cast<float>(_tab_width), 300));

    if (!_tabs.empty()) setStampScroll(_tabs.front()->getStampList());
    if (!hasStamp()) {
        // Half of the unscaled height: for a picture 400 high the shop button stands at y 200 and
        // the notice at 260.
        const float half = _background->getContentSize().height / 2;
        vantor::Label* notice = QELFontUtil::createWithTTFBySystemFontArgument(kNoStampText, "Helvetica", 27);
        notice->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        notice->setTextColor(vantor::Color4B(0, 0, 0, 255));
        notice->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
        notice->setPosition(vantor::Vec2(0, half + 60));
        addChild(notice, 2);
        vantor::Node* emptyShop = makeShopButton(kEmptyShopPicture);
        emptyShop->setPosition(vantor::Vec2(0, half));
        addChild(emptyShop, 2);
    }
}

void StampChoiceLayer::setupSelectedImage() {
    for (int i = 0; i < _highlights.size(); ++i) _highlights[i]->setVisible(false);
}

void StampChoiceLayer::setStampScroll(const json11::Json& stampList) {
    for (ScrollAbleMenu* cell : _cells) cell->removeFromParentAndCleanup(true);
    _cells.clear();
    for (const json11::Json& stamp : stampList.array_items()) {
        const int stampId = stamp["stamp_list_id"].int_value();
        const std::string path = stamp["image_path"].string_value();
        auto* item = vantor::MenuItemImage::create(path, path, [this, stampId](vantor::Ref*) { chooseStamp(stampId); });
        item->setScale(kStampScale);
        ScrollAbleMenu* cell = ScrollAbleMenu::create(item, nullptr);
        cell->setScrollView(_grid_view, nullptr, nullptr);
        cell->setContentSize(vantor::Size(kCellSide, kCellSide));
        // A menu's anchor counts, so the cell's box is centred on its position; its item
        // stands in the middle of that box, drawn (and tapped) where the cell is placed.
        item->setPosition(vantor::Vec2(kCellSide / 2, kCellSide / 2));
        _grid_container->addChild(cell, 1);
        _cells.push_back(cell);
    }
    _grid_width = kGridMargin;
    // Even indexes open a new column and odd ones reuse its x. Three stamps take the width from 17
    // to 188, 188 and 359, so the cells stand at x 171 (top), 171 (bottom) and 342 (top); an empty
    // list leaves a width of 17.
    for (size_t i = 0; i < _cells.size(); ++i) {
        const bool top = i % 2 == 0;
        if (top) _grid_width = static_cast<int>(_grid_width + kColumnPitch);
        _cells[i]->setPosition(vantor::Vec2(static_cast<float>(_grid_width - kGridMargin), top ? kTopRowY : kBottomRowY));
    }
    _grid_view->setContentSize(vantor::Size(static_cast<float>(_grid_width), 300));
}

void StampChoiceLayer::chooseStamp(int stampId) {
    if (_closing) return;
    QelConsoleUtil::Log("おされまし2");
    if (stampChosenCallback) stampChosenCallback(stampId);
    removeDisplay();
}

void StampChoiceLayer::openShop() {
    if (_closing) return;
    vantor::Node* footer = Utility::searchNodeByName(this, "FooterLayer");
    // With no footer found the shop is skipped, but the keyboard and the picker still close.
    if (footer != nullptr) {
        if (StampShopLayer* shop = StampShopLayer::create()) footer->addChild(shop, kShopZ);
    }
    if (_close_keyboard) _close_keyboard();
    removeDisplay();
}

void StampChoiceLayer::removeDisplay() {
    if (_closing) return;
    _closing = true;
    // The wait lets the button or menu callback that led here finish before its node is removed
    // with the layer.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.1f), vantor::RemoveSelf::create(true)));
}

void StampChoiceLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void StampChoiceLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void StampChoiceLayer::onExit() {
    // Undoes the two registrations made in init; they are not renewed on entering again, so a
    // layer taken out of the scene no longer hears replies.
    Layer::onExit();
    TalkSocket::deleteTalkSocket(this);
    TalkSocketArea::deleteTalkSocket(this);
}

bool StampChoiceLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // _anchor is kept as a plain pointer, so the input bar has to outlive the picker's touch
    // handling.
    return !Utility::containsPoint(_anchor, touch->getLocation());
}

void StampChoiceLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void StampChoiceLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    // The bounding box is in this layer's coordinates and includes the y scale, hence the
    // conversion of the touch before the test.
    if (hasStamp() && _background->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) return;
    removeDisplay();
}
