/*
 * Builds a month's reward history page in three separate steps: buttons, heading with table frame
 * and titles, and the scrolling table. init must come first, as it stores the list, the callbacks
 * and the kind that the steps read. The kind selects one of two fixed art sets through artOf, so
 * both months share all the building code.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusHistoryScrollLayer.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "ui/Button.h"

namespace {
// The values follow the field order of KindArt: switch button, heading, frame, even row, odd row,
// text colour. The first five are all plain strings, so a swapped pair would compile and only show
// up as a wrong picture.
const LoginBonusHistoryLayer::KindArt kThisMonthArt{
    "init/LoginBonus/button/bt_last_month_history.png", "init/LoginBonus/day/this_month_history.png",
    "init/LoginBonus/frame/bk_history_this1.png",       "init/LoginBonus/frame/bk_history_this2.png",
    "init/LoginBonus/frame/bk_history_this3.png",       vantor::Color4B(66, 145, 36, 255)};
const LoginBonusHistoryLayer::KindArt kLastMonthArt{
    "init/LoginBonus/button/bt_this_month_history.png", "init/LoginBonus/day/last_month_history.png",
    "init/LoginBonus/frame/bk_history_last1.png",       "init/LoginBonus/frame/bk_history_last2.png",
    "init/LoginBonus/frame/bk_history_last3.png",       vantor::Color4B(36, 114, 162, 255)};

// The button keeps the pointer, not a copy, so the function object must outlive the button. It is
// read at the moment of the tap; an empty one still gives the sound but calls nothing.
vantor::Button* soundButton(const std::string& picture, const vantor::Vec2& position,
                            const std::function<void()>* callback) {
    vantor::Button* button = vantor::Button::create(picture);
    button->setPosition(position);
    button->addTouchEventListener([callback](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::BEGAN) return;
        popup_parts::playSound(popup_parts::kButtonSound);
        if (*callback) (*callback)();
    });
    return button;
}
} // namespace

// The reference is to a constant of this file and stays valid while the program runs.
const LoginBonusHistoryLayer::KindArt& LoginBonusHistoryLayer::artOf(int kind) {
    return kind == kThisMonth ? kThisMonthArt : kLastMonthArt;
}

LoginBonusHistoryLayer* LoginBonusHistoryLayer::create(json11::Json list, std::function<void()> switchCallback,
                                                       std::function<void()> returnCallback, int kind) {
    auto* layer = new LoginBonusHistoryLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(list), std::move(switchCallback), std::move(returnCallback), kind));
}

LoginBonusHistoryLayer::~LoginBonusHistoryLayer() = default;

bool LoginBonusHistoryLayer::init(json11::Json list, std::function<void()> switchCallback,
                                  std::function<void()> returnCallback, int kind) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusHistoryLayer::init()");
    _json_data = std::move(list);
    _switch_callback = std::move(switchCallback);
    _return_callback = std::move(returnCallback);
    // Stored as 2 or 3 only, so a kind of 7 becomes 3 and getKind agrees with the art that artOf
    // picks.
    _kind = kind == kThisMonth ? kThisMonth : kLastMonth;
    return true;
}

void LoginBonusHistoryLayer::createButton() {
    // The callbacks live as long as the page, which owns the buttons.
    _switch_button = soundButton(artOf(_kind).switchButton, vantor::Vec2(568.f, 957.f), &_switch_callback);
    addChild(_switch_button, 0);
    _return_button = soundButton("init/LoginBonus/button/bt_return.png", vantor::Vec2(573.f, 205.f), &_return_callback);
    addChild(_return_button, 0);
}

void LoginBonusHistoryLayer::createDisplay() {
    const KindArt& art = artOf(_kind);
    // A picture that does not load is left out and the rest of the page is still built. Heading
    // and frame have z 1, above the table at z 0, so they cover rows that pass beneath them.
    if (vantor::Sprite* heading = vantor::Sprite::create(art.heading)) {
        heading->setPosition(187.f, 955.f);
        addChild(heading, 1);
    }
    if (vantor::Sprite* frame = vantor::Sprite::create(art.frame)) {
        frame->setPosition(360.f, 886.f);
        addChild(frame, 1);
    }
    struct Title {
        const char* text;
        float x;
    };
    for (const Title& t : {Title{"No", 95.f}, Title{"獲得日時", 218.f}, Title{"アイテム名", 482.f}}) {
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(t.text, "Helvetica", 27);
        label->setTextColor(vantor::Color4B(255, 255, 255, 255));
        // The outline has the same white as the text, which makes the strokes thicker rather than
        // edged. The titles are centred on their x and lie at z 2, above the frame.
        label->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
        label->setHorizontalAlignment(vantor::TextHAlignment::Center);
        label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        label->setPosition(t.x, 882.f);
        addChild(label, 2);
    }
}

void LoginBonusHistoryLayer::createScrollLayer() {
    // The table gets the normalised kind, so its month matches the page's heading. If it cannot be
    // created, the page stays without a table and getScrollLayer gives null.
    _scroll_layer = LoginBonusHistoryScrollLayer::create(_json_data, _kind);
    if (_scroll_layer != nullptr) addChild(_scroll_layer, 0);
}
