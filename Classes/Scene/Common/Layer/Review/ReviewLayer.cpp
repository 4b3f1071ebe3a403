/*
 * Runs a rating prompt as a small state machine driven by server replies and a 0.1 s tick.
 * Entering the scene sends the first request; its reply either removes the layer or marks the data
 * ready, and the tick then builds the dialog when no reward popup is up. From there _kind decides
 * which texts updateLabel shows and what the right button does, and choosing a star moves it on
 * from kAsk. The later requests share the fields made by body(), so they depend on the log id from
 * the first reply.
 */
#include "Scene/Common/Layer/Review/ReviewLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "platform/NativeBridge.h"

namespace {
constexpr float kButtonWidth = 270.f, kButtonHeight = 80.f;

// Drops the parse error on purpose: malformed text gives a null Json, whose accessors return
// defaults. A broken first reply therefore reads as apper_flg false and ends the prompt.
json11::Json parse(const std::string& text) {
    std::string error;
    return json11::Json::parse(text, error);
}

void playEffect(const char* path) { vantor::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f); }

// A textureless rectangle, 270 by 80, that serves as a button face. The rect gives the sprite its
// size, so the menu item has an area to press even at opacity 0.
vantor::Sprite* blank(uint8_t opacity, const vantor::Color3B& colour) {
    vantor::Sprite* s = vantor::Sprite::create();
    s->setTextureRect(vantor::Rect(0, 0, kButtonWidth, kButtonHeight));
    s->setColor(colour);
    s->setOpacity(opacity);
    return s;
}

vantor::Label* emptyLabel(float size) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument("", "", size);
    label->setTextColor(vantor::Color4B::BLACK);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    return label;
}
}  // namespace

ReviewLayer* ReviewLayer::create() {
    auto* layer = new ReviewLayer();
    return vantor::autoreleaseIfInit(layer, layer->init());
}

ReviewLayer::~ReviewLayer() = default;

bool ReviewLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ReviewLayer::init()");
    setName("ReviewLayer");
    _user_master_id = SaveData::loadString("user_master_id");
    return true;
}

void ReviewLayer::onEnter() {
    Layer::onEnter();
    // The tick may start before the reply is in: until _data_ready is set, watchRewardPopups
    // returns without building anything.
    schedule(VANTOR_SCHEDULE_SELECTOR(ReviewLayer::watchRewardPopups), 0.1f);
    getReviewDataAndInsertReviewLogRequest();
}

void ReviewLayer::onExit() {
    Layer::onExit();
    // The reply callbacks capture a bare this, so requests still pending must be withdrawn here;
    // otherwise a late reply could run on a destroyed layer.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

// The form fields common to the requests after the first. _review_log_id is filled by the first
// reply, so call this only after that. Encoding keeps a "&" or "=" inside a value from splitting
// the fields.
std::string ReviewLayer::body() const {
    return "user_master_id=" + URLEncode(_user_master_id) + "&review_log_id=" + URLEncode(_review_log_id);
}

void ReviewLayer::getReviewDataAndInsertReviewLogRequest() {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "review/get_review_data_and_insert_review_log.php",
                                    "user_master_id=" + URLEncode(_user_master_id),
                                    [this](const std::string& text) { getReviewDataAndInsertReviewLogCallback(text); });
}

// Stores everything the dialog and its buttons need later. Absent fields become an empty string or
// 0 rather than an error, so a missing day count is sent on as 0.
void ReviewLayer::getReviewDataAndInsertReviewLogCallback(const std::string& text) {
    const json11::Json reply = parse(text);
    _review_layer_data = reply["review_layer_data"];
    _review_log_id = reply["review_log_id"].string_value();
    _store_url = reply["store_url"].string_value();
    _postpone_days = reply["add_next_day_postpone_review"].int_value();
    _low_review_days = reply["add_next_day_send_low_review"].int_value();
    // json11's bool_value is true only for a JSON boolean, so a reply carrying 1 or "true" here
    // also removes the prompt. Return right after the removal, since the layer may be gone by
    // then.
    if (!_review_layer_data["apper_flg"].bool_value()) {
        removeFromParent();
        return;
    }
    _data_ready = true;
    // Tries to open at once instead of waiting for the next tick; the time argument is not used.
    watchRewardPopups(0);
}

bool ReviewLayer::isRewardPopupShown() const {
    return getParent() != nullptr && Utility::searchNodeByName(getParent(), "PopupRewardLayer") != nullptr;
}

void ReviewLayer::watchRewardPopups(float) {
    // A reward (the town event's, say) comes first: the prompt must not open over it or be
    // covered by it, so it waits out of sight until the reward popup has closed.
    const bool held = isRewardPopupShown();
    // Before opening, a tick either waits or builds the dialog, and it builds only once. The order
    // matters: createBg makes the panel that stars, buttons and labels are added to, updateLabel
    // needs the labels, and popupAction animates the children that exist by then.
    if (!_opened) {
        if (!_data_ready || held) return;
        _opened = true;
        createBg();
        createStars();
        createButton();
        createLabel();
        updateLabel();
        popupAction();
        initEventListener();
        return;
    }
    // Once open, each tick just follows the reward popup, switching visibility and touch listening
    // together.
    setVisible(!held);
    if (_listener != nullptr) _listener->setEnabled(!held);
}

void ReviewLayer::createBg() {
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow_wide50.png")) {
        shade->setPosition(360.f, 640.f);
        addChild(shade, 1);
    }
    _panel = vantor::Sprite::create("init/Review/review_back.png");
    // The shade may be left out, but the panel may not, since everything else hangs on it. The
    // plain replacement is 558 wide, so the fixed centre x of 279 used for stars and labels still
    // fits.
    if (!_panel) {
        _panel = vantor::Sprite::create();
        _panel->setContentSize(vantor::Size(558, 420));
    }
    _panel->setPosition(360.f, 640.f);
    // Starts at nothing so that popupAction can grow it to full size.
    _panel->setScale(0.f);
    addChild(_panel, 1, kPanelTag);
}

// Panel coordinates, 95 apart around the middle star: indexes 0 to 4 give x = 89, 184, 279, 374
// and 469.
vantor::Vec2 ReviewLayer::getStarPositionByIndex(int index) { return vantor::Vec2(279.f - 2 * 95.f + 95.f * index, 340.f); }

float ReviewLayer::getStarAnimationDelayByIndex(int index) { return index * 0.05f; }

void ReviewLayer::createStars() {
    _stars.clear();
    for (int i = 0; i < kStarCount; ++i) {
        vantor::Sprite* star = vantor::Sprite::create("init/Review/review_star2.png");
        // A star whose picture fails to load still gets a node of 80 by 80. That keeps five
        // entries in _stars, so an index always means the same star, and leaves something to
        // touch.
        if (!star) {
            star = vantor::Sprite::create();
            star->setContentSize(vantor::Size(80, 80));
        }
        star->setPosition(getStarPositionByIndex(i));
        _panel->addChild(star, 2);
        _stars.push_back(star);
    }
}

void ReviewLayer::createButton() {
    const float w = _panel->getContentSize().width;
    // One row per button: its centre x, its handler and the member that receives the item. On a
    // panel 558 wide the centres are 139.5 and 418.5.
    const struct {
        float x;
        void (ReviewLayer::*handler)(vantor::Ref*);
        vantor::Node** slot;
    } buttons[] = {{w / 4, &ReviewLayer::onLeftButton, &_left_button}, {w * 3 / 4, &ReviewLayer::onRightButton, &_right_button}};
    for (const auto& b : buttons) {
        // Copied out of the row because the lambda outlives this local table.
        auto handler = b.handler;
        // The normal face is fully transparent and the pressed one a faint blue. The captions are
        // separate labels from createLabel, at the same centres and a higher z.
        vantor::MenuItemSprite* item = vantor::MenuItemSprite::create(
            blank(0, vantor::Color3B::WHITE), blank(40, vantor::Color3B(0, 0, 255)),
            [this, handler](vantor::Ref* sender) { (this->*handler)(sender); });
        vantor::Menu* menu = vantor::Menu::create(item, nullptr);
        menu->setPosition(b.x, 46.f);
        _panel->addChild(menu, 1);
        *b.slot = item;
    }
}

void ReviewLayer::createLabel() {
    const float w = _panel->getContentSize().width;
    _left_label = emptyLabel(34);
    _left_label->setPosition(w / 4, 46.f);
    _panel->addChild(_left_label, 2);
    _right_label = emptyLabel(34);
    _right_label->setPosition(w * 3 / 4, 46.f);
    _panel->addChild(_right_label, 2);
    _title_label = emptyLabel(30);
    _title_label->setPosition(279.f, 234.f);
    _panel->addChild(_title_label, 2);
    _comment_label = emptyLabel(27);
    _comment_label->setVerticalAlignment(vantor::TextVAlignment::Top);
    _comment_label->setDimensions(520.f, 410.f);
    // Anchored at its top edge, so the first line stays at y 196 however long the comment is.
    _comment_label->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
    _comment_label->setPosition(279.f, 196.f);
    _panel->addChild(_comment_label, 2);
}

void ReviewLayer::updateLabel() {
    // Indexed by _kind, so the order must match the Kind enum: ask 0, review 1, not-send 2. A key
    // missing from the reply yields an empty text.
    static const char* const kDialogs[] = {"ask_popup_data", "review_popup_data", "not_send_popup_data"};
    const json11::Json& dialog = _review_layer_data[kDialogs[_kind]];
    if (_title_label) _title_label->setString(dialog["title"].string_value());
    if (_comment_label) _comment_label->setString(dialog["comment"].string_value());
    if (_left_label) _left_label->setString(dialog["left_button"].string_value());
    if (_right_label) _right_label->setString(dialog["right_button"].string_value());
}

void ReviewLayer::popupAction() {
    // The shade already has scale 1, so in effect just the panel grows.
    for (vantor::Node* child : getChildren()) child->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
    playEffect("init/SE/popup.mp3");
}

void ReviewLayer::deleteAction() {
    for (vantor::Node* child : getChildren()) {
        if (child->getTag() == kPanelTag) child->runAction(vantor::ScaleTo::create(0.1f, 0.f));
    }
    playEffect("init/SE/button.mp3");
    // The wait runs on the layer itself and outlasts the 0.1 s shrink, so the panel has vanished
    // before the layer is removed.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::RemoveSelf::create(true), nullptr));
}

void ReviewLayer::initEventListener() {
    if (_listener) return;
    _listener = popup_parts::routeTouchesToLayer(this);
}

// Returns the index of the first star containing the point, or -1 when there is none.
int ReviewLayer::starAt(const vantor::Vec2& point) const {
    for (size_t i = 0; i < _stars.size(); ++i)
        if (Utility::containsPoint(_stars[i], point)) return static_cast<int>(i);
    return -1;
}

bool ReviewLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    QelConsoleUtil::Log("touch ReviewLayer!");
    // Returning true claims the touch even when it hits no star, which keeps it from what lies
    // below.
    if (_star_chosen) return true;
    const int star = starAt(touch->getLocation());
    if (star >= 0) _pressed_star = star;
    return true;
}

void ReviewLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void ReviewLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (_star_chosen) return;
    const int star = starAt(touch->getLocation());
    if (star >= 0 && star == _pressed_star) onTouchStar(star);
}

void ReviewLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// Lays filled stars over the empty ones and picks the next dialog. Index 3 gives n = 4: stars 0 to
// 3 start after 0, 0.05, 0.1 and 0.15 s, and the review dialog follows. Index 2 gives n = 3, which
// leads to the not-send dialog.
void ReviewLayer::onTouchStar(int index) {
    _star_chosen = true;
    const int n = index + 1;
    for (int j = 0; j < n; ++j) {
        vantor::Sprite* filled = vantor::Sprite::create("init/Review/review_star.png");
        if (!filled) filled = vantor::Sprite::create();
        filled->setPosition(getStarPositionByIndex(j));
        filled->setScale(0.f);
        filled->setName("filled_star");
        _panel->addChild(filled, 2);
        filled->runAction(vantor::Sequence::create(vantor::DelayTime::create(getStarAnimationDelayByIndex(j)),
                                                   vantor::EaseBackOut::create(vantor::ScaleTo::create(0.3f, 1.0f)), nullptr));
    }
    // Set before the request goes out, because the reply's callback checks it and updateLabel
    // picks the texts by it.
    _kind = n > 3 ? kReview : kNotSend;
    updateReviewCountRequest(n);
}

void ReviewLayer::onLeftButton(vantor::Ref*) { updateNextReviewDateRequest(_postpone_days); }

void ReviewLayer::onRightButton(vantor::Ref*) {
    switch (_kind) {
    case kAsk: updateUserRefuseReviewRequest(); break;
    case kReview: updateGoStoreRequest(); break;
    default: updateNextReviewDateRequest(_low_review_days); break;
    }
}

void ReviewLayer::updateReviewCountRequest(int starCount) {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "review/update_review_count.php",
                                    body() + "&star_count=" + std::to_string(starCount),
                                    [this](const std::string& text) { updateReviewCountCallback(text); });
}

// The reply's content is ignored; its arrival is what switches the texts.
void ReviewLayer::updateReviewCountCallback(const std::string&) {
    if (_kind == kReview || _kind == kNotSend) updateLabel();
}

void ReviewLayer::updateUserRefuseReviewRequest() {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "review/update_refuse_review.php", body(),
                                    [this](const std::string& text) { updateUserRefuseReviewCallback(text); });
}

void ReviewLayer::updateUserRefuseReviewCallback(const std::string&) { deleteAction(); }

void ReviewLayer::updateGoStoreRequest() {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "review/update_go_store.php", body(),
                                    [this](const std::string& text) { updateGoStoreRequestCallback(text); });
}

void ReviewLayer::updateGoStoreRequestCallback(const std::string&) {
    if (isOpenableStoreUrl(_store_url)) NativeBridge::openURL(_store_url);
    else QelConsoleUtil::Log("ReviewLayer: the store URL is neither https nor the store's; not opened");
    // Closes the prompt whether or not the URL was opened.
    deleteAction();
}

void ReviewLayer::updateNextReviewDateRequest(int addNextDay) {
    HttpConnectNew::sendHttpRequest(this, HostManager::getInstance()->getHostName() + "review/update_next_review_date.php",
                                    body() + "&add_next_day=" + std::to_string(addNextDay),
                                    [this](const std::string& text) { updateNextReviewDateCallback(text); });
}

void ReviewLayer::updateNextReviewDateCallback(const std::string&) { deleteAction(); }

bool ReviewLayer::isOpenableStoreUrl(const std::string& url) {
    const auto startsWith = [&url](const char* prefix) { return url.rfind(prefix, 0) == 0; };
    return (startsWith("https://") && url.size() > 8) || (startsWith("market://") && url.size() > 9);
}

namespace {
// The labels exist only once the dialog is built; until then the getters return an empty string.
std::string textOf(const vantor::Label* label) { return label ? label->getString() : std::string(); }
}  // namespace

std::string ReviewLayer::getTitleText() const { return textOf(_title_label); }
std::string ReviewLayer::getCommentText() const { return textOf(_comment_label); }
std::string ReviewLayer::getLeftText() const { return textOf(_left_label); }
std::string ReviewLayer::getRightText() const { return textOf(_right_label); }
