/*
 * Assembles the login-bonus popup from one JSON object and switches between its four pages. init
 * only stores the data; the first onEnter builds the frame, then everything that hangs in it, and
 * last starts the opening animation. The pages never refer to each other: each gets callbacks that
 * lead back to pageChange, which hides one page and shows another by scale. The close button ends
 * the popup by fading and removing the whole node.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardLayerBase.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusTiles.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/Button.h"

namespace {
// The middle of the 720 x 1280 design space.
const vantor::Vec2 kCentre(360.f, 640.f);
// The first two order the popup's own children, the dim and the frame; the others order the
// children of the frame.
constexpr int kShadowZ = 0, kBaseZ = 1, kBackgroundZ = 2, kCloseZ = 3, kLabelZ = 6, kPageZ = 7;
} // namespace

LoginBonusLayer* LoginBonusLayer::create(json11::Json loginBonus) {
    auto* layer = new LoginBonusLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(loginBonus)));
}

LoginBonusLayer::~LoginBonusLayer() = default;

bool LoginBonusLayer::init(json11::Json loginBonus) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusLayer::init()");
    setName("LoginBonusLayer");
    initEventListener();
    // Kept as a member because nothing is built until onEnter, which reads every part of the popup
    // from it.
    _login_bonus = std::move(loginBonus);
    return true;
}

void LoginBonusLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

bool LoginBonusLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch LoginBonusLayer!");
    // Returning true claims the touch, so its later events come to this layer as well, where the
    // empty handlers drop them.
    return true;
}
void LoginBonusLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void LoginBonusLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void LoginBonusLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void LoginBonusLayer::onEnter() {
    Layer::onEnter();
    // Built once: entering again must not stack a second frame and a second set of pages.
    if (_built) return;
    _built = true;
    // Has to be first: the background, button, title and pages are all added to _base_layer, and
    // popupAction runs on it.
    createBaseLayer();
    createBG();
    createButton();
    createLabel();
    createChildLayer();
    popupAction();
}

void LoginBonusLayer::createBaseLayer() {
    _base_layer = vantor::Sprite::create("init/LoginBonus/frame/base_layer.png");
    if (_base_layer == nullptr) {
        // The pages are laid out in the frame's coordinates as in the design space.
        _base_layer = vantor::Sprite::create();
        // An empty sprite has no size of its own. The design size keeps child positions such as
        // (360, 670) where they would be in the real frame.
        _base_layer->setContentSize(vantor::Size(720.f, 1280.f));
    }
    _base_layer->setOpacity(0);
    // Hides the frame and all its children until popupAction scales it up.
    _base_layer->setScale(0.f);
    _base_layer->setPosition(kCentre);
    addChild(_base_layer, kBaseZ);
    // The dim is a child of the popup and not of the frame, so it covers the screen at once
    // instead of growing with the frame. Without its picture the popup just has no dim.
    if (vantor::Sprite* shadow = vantor::Sprite::create("init/Common/back_shadow50.png")) {
        shadow->setScale(10.f);
        shadow->setPosition(kCentre);
        addChild(shadow, kShadowZ);
    }
}

std::string LoginBonusLayer::backgroundPicture(const json11::Json& stageId) {
    // The value "3" gives "bk_login_bonus3.png". A JSON number 3 is no string, so json11 yields ""
    // and the name becomes "bk_login_bonus.png".
    return "init/LoginBonus/frame/bk_login_bonus" + stageId.string_value() + ".png";
}

void LoginBonusLayer::createBG() {
    _background = popup_parts::serverPicture(backgroundPicture(_login_bonus["now_stage_id"]), "LoginBonusLayer");
    // Without a picture the popup goes on without a background, and getBackground returns null.
    if (_background == nullptr) return;
    _background->setPosition(360.f, 670.f);
    _base_layer->addChild(_background, kBackgroundZ);
}

void LoginBonusLayer::createButton() {
    _close_button = vantor::Button::create("init/LoginBonus/button/bt_close.png");
    _close_button->setPosition(vantor::Vec2(360.f, 70.f));
    _close_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        // _closing lets the first press through alone. Further presses during the 0.15 s fade
        // would otherwise play the sound and start the fade and removal again.
        if (type != vantor::Widget::TouchEventType::BEGAN || _closing) return;
        _closing = true;
        popup_parts::playSound(popup_parts::kButtonSound);
        runAction(vantor::Sequence::create(vantor::FadeOut::create(0.15f), vantor::RemoveSelf::create(true)));
    });
    _base_layer->addChild(_close_button, kCloseZ);
}

void LoginBonusLayer::createLabel() {
    // A "month" that is missing or no string gives an empty title.
    _month_label =
        QELFontUtil::createWithTTFBySystemFontArgument(_login_bonus["month"].string_value(), "Helvetica", 30);
    _month_label->setTextColor(vantor::Color4B(255, 255, 255, 255));
    _month_label->enableOutline(vantor::Color4B(0, 0, 0, 255), 2);
    _month_label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    _month_label->setPosition(360.f, 1030.f);
    _base_layer->addChild(_month_label, kLabelZ);
}

void LoginBonusLayer::createChildLayer() {
    // Must name the one page left at full scale below, since pageChange hides whatever page is
    // recorded here.
    _current_page = kDayGridPage;
    // Makes a callback for a page number. The number is captured by value, so each callback keeps
    // its own target.
    auto show = [this](int page) { return [this, page] { pageChange(page); }; };
    const json11::Json& log = _login_bonus["login_bonus_item_log"];

    // The array index is the page number, so the order must match the page constants. From the day
    // grid the callbacks lead to this month's history and to the stage rewards; the two histories
    // lead to each other, and they and the stage page lead back to the grid.
    LoginBonusRewardLayerBase* pages[kPageCount] = {
        LoginBonusRewardListLayer::create(_login_bonus["login_bonus_item"], show(kThisMonthPage), show(kStagePage),
                                          fromString<int>(_login_bonus["no"].string_value())),
        LoginBonusRewardListStageLayer::create(_login_bonus["login_bonus_item_stage"], show(kDayGridPage),
                                               _login_bonus["now_stage_id"].string_value()),
        LoginBonusHistoryLayer::create(log["now_month"], show(kLastMonthPage), show(kDayGridPage),
                                       LoginBonusHistoryLayer::kThisMonth),
        LoginBonusHistoryLayer::create(log["last_month"], show(kThisMonthPage), show(kDayGridPage),
                                       LoginBonusHistoryLayer::kLastMonth),
    };
    for (int page = 0; page < kPageCount; ++page) {
        if (pages[page] == nullptr) continue;
        // Hidden pages are built as well and only scaled to 0, so switching later needs no loading
        // and keeps each page's state.
        if (page != kDayGridPage) pages[page]->setScale(0.f);
        _base_layer->addChild(pages[page], kPageZ);
    }
    for (int page = 0; page < kPageCount; ++page) {
        // Only pages that exist are entered in the map, so a pointer found there needs no null
        // check.
        if (pages[page] != nullptr) _pages[page] = pages[page];
    }
}

void LoginBonusLayer::popupAction() {
    // Runs on the frame alone, so the dim behind it keeps its size while the frame overshoots and
    // settles.
    _base_layer->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.4f, 1.1f), vantor::ScaleTo::create(0.05f, 1.f)));
}

void LoginBonusLayer::pageChange(int page) {
    if (page == _current_page) return;
    // The old page has to be hidden before _current_page is overwritten. Going from 0 to 2 sets
    // page 0 to scale 0, records 2, then sets page 2 to scale 1. A number not in the map is still
    // recorded, but no page is shown for it.
    if (auto it = _pages.find(_current_page); it != _pages.end()) it->second->setScale(0.f);
    _current_page = page;
    if (auto it = _pages.find(_current_page); it != _pages.end()) it->second->setScale(1.f);
}

LoginBonusRewardLayerBase* LoginBonusLayer::getPage(int page) const {
    // Gives null for a number outside 0 to 3 and for a page that could not be created.
    auto it = _pages.find(page);
    return it == _pages.end() ? nullptr : it->second;
}
