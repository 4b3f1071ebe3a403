/*
 * Fetches one page of presents as JSON, turns it into a scrolling list with paging controls, and
 * sends the receive requests started from its buttons. getPresentListCallback is the hub: a list
 * reply clears the old page nodes by tag, then either shows an error panel or rebuilds the page
 * from the JSON. The receive calls come back through showReceiveReply, which on success asks for
 * the list again, so the screen is redrawn from a fresh reply and not patched locally. The methods
 * share currentPage, which is set from replies, and isListShown, which decides whether a
 * background tap closes the layer.
 */
#include "Scene/Common/Layer/PresentList/PresentListLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/ClosingHeader.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "Common/PopupOk.h"
#include "Common/PopupParts.h"
#include "Common/ScrollBarSprite.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/Touch.h"
#include "input/EventDispatcher.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/Button.h"

namespace {

void playButtonSound() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

// The parse error is dropped. json11 hands back a null value for text it cannot parse, and lookups
// on that give empty strings, 0 and false without throwing.
json11::Json parse(const std::string& text) {
    std::string error;
    return json11::Json::parse(text, error);
}

// Zoom 0 keeps the button at its size under a finger. The arrows also pass one picture for both
// normal and pressed, so the sign of an accepted press is the sound played in onPress.
vantor::Button* plainButton(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    vantor::Button* button = vantor::Button::create(normal, pressed, disabled);
    button->setZoomScale(0);
    return button;
}

}  // namespace

// The reply lambdas hold a bare this, so requests registered under this pointer are withdrawn
// before the object is gone. onExit does the same when the layer leaves the scene.
PresentListLayer::~PresentListLayer() { HttpConnectNew::removeRequestByRequestedRefPointer(this); }

bool PresentListLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PresentListLayer::init()");
    return true;
}

// Runs on each entry into a scene, so whatever is built here is guarded: the shadow by its
// pointer, the header by its tag. The list is not guarded; a re-entry asks again for currentPage,
// which is 1 on the first entry and later the page last reported by the server.
void PresentListLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    if (shadowSprite == nullptr) createShadow();
    getPresentListRequest(currentPage);
    if (getChildByTag(kHeaderTag) == nullptr) {
        addClosingHeader(this, "プレゼント一覧", kHeaderZ, kHeaderTag);
    }
}

// A layer that leaves the scene but is kept alive must not have its nodes rebuilt by a late reply.
// Dropping the request loses nothing, since the next onEnter sends a new one.
void PresentListLayer::onExit() {
    Layer::onExit();
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
    QelConsoleUtil::Log("onExit");
}

void PresentListLayer::initEventListener() {
    popup_parts::routeTouchesOnce(touchListener, this);
}

// Claims every touch, because a one-by-one listener gets the ended event just for touches it
// claimed, and closing the layer happens in onTouchEnded.
bool PresentListLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }
void PresentListLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
// isListShown starts false, so a background tap also closes the layer while the first reply is
// still awaited. Once a page is up the same tap does nothing.
void PresentListLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (!isListShown && Utility::containsPoint(shadowSprite, touch->getLocation())) removeFromParent();
}
void PresentListLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

// The view can report a scroll while no bar is attached: createPresentItemList adds the bar after
// the view, and a page may have no bar at all. The cast then gives null and the call is skipped.
void PresentListLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    if (auto* bar = dynamic_cast<ScrollBarSprite*>(getChildByTag(kScrollBarTag))) bar->updateBarScaleAndPosition(view);
}
void PresentListLayer::scrollViewDidZoom(vantor::ScrollView*) {}

// When the picture cannot be loaded shadowSprite stays null, so the next onEnter tries again. The
// sprite is also the hit area tested in onTouchEnded.
void PresentListLayer::createShadow() {
    shadowSprite = vantor::Sprite::create("init/Common/blur_back.png");
    if (shadowSprite == nullptr) return;
    shadowSprite->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    shadowSprite->setPosition(360.f, 0.f);
    addChild(shadowSprite, kShadowZ, kShadowTag);
}

// The page is sent as given, with no range check here; the arrows keep it in range by being
// disabled at the ends. currentPage is left alone until a reply arrives, so a request that brings
// no answer does not move the page.
void PresentListLayer::getPresentListRequest(int page) {
    const std::string url = HostManager::getInstance()->getHostName() + "present/get_present_list.php?a=a";
    const std::string body =
        "&user_master_id=" + SaveData::loadString("user_master_id") + "&request_page=" + toString(page);
    HttpConnectNew::sendHttpRequest(
        this, url, body, [this](const std::string& text) { getPresentListCallback(text); }, true);
}

void PresentListLayer::getPresentListCallback(const std::string& text) {
    QelConsoleUtil::Log("result:\n%s", text.c_str());
    const json11::Json reply = parse(text);
    // Relies on the page's tags being consecutive, 4 to 10. A new page node needs a tag inside
    // this range, and nodes that must outlive a reload, such as the header (11) and the popup
    // (12), need one outside it. Clearing comes before the error check so that the error panel
    // does not share the screen with an old page.
    for (int tag = kListTag; tag <= kAllReceiveTag; ++tag) removeChildByTag(tag, true);
    isListShown = true;

    const std::string error = reply["error_message"].string_value();
    if (!error.empty()) {
        // With no list to scroll, the background tap in onTouchEnded becomes a way to close the
        // layer.
        isListShown = false;
        vantor::Sprite* panel = vantor::Sprite::create("init/Common/popup_620_300.png");
        if (panel == nullptr) return;
        panel->setPosition(360.f, 640.f);
        // Starts at nothing and grows to full size in 0.1 seconds; the sound follows in the
        // sequence once the panel has opened.
        panel->setScale(0.f);
        addChild(panel, kErrorPanelZ);
        vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(error, "Helvetica", 30);
        label->setHorizontalAlignment(vantor::TextHAlignment::Center);
        label->setTextColor(vantor::Color4B(0, 0, 0, 255));
        label->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
        label->setPosition(panel->getContentSize().width / 2, panel->getContentSize().height / 2);
        panel->addChild(label, 2, kErrorLabelTag);
        panel->runAction(vantor::Sequence::create(vantor::ScaleTo::create(0.1f, 1.f), vantor::CallFunc::create([] {
            vantor::AudioEngine::instance().playEffect("init/SE/popup.mp3", false, 1.0f, 0.0f, 1.0f);
        }), nullptr));
        return;
    }

    // Taken from the reply and not from the page asked for. If the server answers with another
    // page, the arrows, receive-all and the reload after a receive all follow what is really on
    // screen.
    currentPage = reply["current_view_page"].int_value();
    createButtonAllReceive();
    createPageBack();
    createNextButton(reply["has_next_page"].bool_value());
    createPageLabel(reply["current_view_page"].int_value(), reply["last_page"].int_value());
    createPrevButton(reply["has_prev_page"].bool_value());
    createPresentItemList(reply["present_item_list"]);
}

// The list is an object keyed "0", "1" and so on, not a JSON array. Rows are stacked from the
// bottom up, so the keys are read backwards to put "0" on top. With 3 rows of height 150, key "2"
// sits at y 0, "1" at 158 and "0" at 316; h is 2 * 8 + 3 * 150 = 466, exactly the top edge of the
// last row. Each position is computed from the row's own height, so the rows must all be equally
// high.
void PresentListLayer::createPresentItemList(const json11::Json& list) {
    const int n = countJsonData(list);
    vantor::Node* container = vantor::Node::create();
    container->setTag(kContainerTag);
    // The gaps between rows; an empty page has none (and no negative height).
    float h = kRowGap * static_cast<float>(std::max(n - 1, 0));
    for (int i = 0; i < n; ++i) {
        vantor::Sprite* row = createPresentItem(list[toString(n - 1 - i)]);
        // createPresentItem gives null when the row picture is missing; that present is left out
        // and adds no height.
        if (row == nullptr) continue;
        const float rowHeight = row->getContentSize().height;
        row->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        row->setPosition(360.f, (rowHeight + kRowGap) * static_cast<float>(i));
        container->addChild(row, 1, kRowTag);
        h += rowHeight;
    }
    vantor::ScrollView* view = createVerticalScrollView(container, h, kViewHeight);
    view->setPosition(0.f, kListY);
    addChild(view, kListZ, kListTag);

    if (ScrollBarSprite* bar = ScrollBarSprite::createSimpleVerticalBar(kViewHeight - 10.f)) {
        bar->setPosition(714.f, 668.f);
        bar->updateBarScaleAndPosition(view);
        addChild(bar, kScrollBarZ, kScrollBarTag);
    }
}

// Coordinates grow upwards, so the offset viewHeight - contentHeight lines the top of the content
// up with the top of the view. In a view of 984, content of 2000 starts at -1016 with its lower
// part hidden, while content of 466 starts at 518 and leaves the empty space below it.
vantor::ScrollView* PresentListLayer::createVerticalScrollView(vantor::Node* container, float contentHeight,
                                                               float viewHeight) {
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720.f, viewHeight));
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(this);
    view->setContainer(container);
    view->setContentSize(vantor::Size(720.f, contentHeight));
    view->setContentOffset(vantor::Vec2(0.f, viewHeight - contentHeight), false);
    return view;
}

vantor::Sprite* PresentListLayer::createPresentItem(const json11::Json& present) {
    vantor::Sprite* row = vantor::Sprite::create("init/Main/PresentList/list_item.png");
    if (row == nullptr) return nullptr;
    // The picture is the server's path: one that could leave the app's folders is not loaded.
    if (vantor::Sprite* picture = popup_parts::serverPicture(present["item_image_path"].string_value())) {
        picture->setPosition(83.f, 84.f);
        row->addChild(picture);
    }

    vantor::Label* name =
        QELFontUtil::createWithTTFBySystemFontArgument(present["name_and_count"].string_value(), "Helvetica", 30);
    name->setHorizontalAlignment(vantor::TextHAlignment::Left);
    name->setTextColor(vantor::Color4B(88, 54, 1, 255));
    name->enableOutline(vantor::Color4B(255, 255, 255, 255), 2);
    name->setAnchorPoint(vantor::Vec2(0.f, 0.f));
    name->setPosition(170.f, 100.f);
    row->addChild(name);

    vantor::Label* message =
        QELFontUtil::createWithTTFBySystemFontArgument(present["message"].string_value(), "Helvetica", 25);
    message->setHorizontalAlignment(vantor::TextHAlignment::Left);
    message->setVerticalAlignment(vantor::TextVAlignment::Top);
    // The fixed box makes long messages wrap. Hung by its top-left corner at (170, 92), it covers
    // x 170 to 510 and y 22 to 92, just below the name at y 100 and left of the receive button
    // centred at x 610.
    message->setDimensions(340.f, 70.f);
    message->setTextColor(vantor::Color4B(0, 0, 0, 255));
    message->setAnchorPoint(vantor::Vec2(0.f, 1.f));
    message->setPosition(170.f, 92.f);
    row->addChild(message);

    vantor::Button* receive = plainButton("init/Main/PresentList/bt_receive.png", "", "");
    receive->setPosition(vantor::Vec2(610.f, 54.f));
    // Copied into the lambda by value: the present belongs to the reply parsed in
    // getPresentListCallback, which is gone by the time the button is pressed.
    const std::string id = present["navi_present_log_id"].string_value();
    onPress(receive, [this, id] {
        QelConsoleUtil::Log("navi_present_log_id:%s", id.c_str());
        receiveSpecificOnePresentRequest(id);
    });
    row->addChild(receive);
    return row;
}

void PresentListLayer::createPageBack() {
    if (vantor::Sprite* plate = vantor::Sprite::create("init/Main/PresentList/bk_page.png")) {
        plate->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
        plate->setPosition(360.f, 0.f);
        addChild(plate, kPageBackZ, kPageBackTag);
    }
}

void PresentListLayer::createButtonAllReceive() {
    vantor::Button* button = plainButton("init/Main/PresentList/bt_collectively_receive.png", "", "");
    button->setPosition(vantor::Vec2(625.f, 140.f));
    // currentPage is read at the press, through this, so the request names the page shown at that
    // moment.
    onPress(button, [this] { receiveAllPresentInOnePageRequest(currentPage); });
    addChild(button, kAllReceiveZ, kAllReceiveTag);
}

// Page 2 of 5 reads "2/5". Both numbers come from the reply.
void PresentListLayer::createPageLabel(int current, int last) {
    vantor::Label* label =
        QELFontUtil::createWithTTFBySystemFontArgument(toString(current) + "/" + toString(last), "Helvetica", 37);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    label->setTextColor(vantor::Color4B(255, 255, 255, 255));
    label->enableOutline(vantor::Color4B(0, 0, 0, 255), 2);
    label->setPosition(360.f, 140.f);
    addChild(label, kPageLabelZ, kPageLabelTag);
}

// Disabling does two jobs: it switches to the grey picture and stops presses, so currentPage + 1
// is not requested when the reply said there is no next page. createPrevButton works the same way
// for the page before.
void PresentListLayer::createNextButton(bool enabled) {
    vantor::Button* button = plainButton("init/Main/PresentList/bt_arrow_r.png", "init/Main/PresentList/bt_arrow_r.png",
                                         "init/Main/PresentList/bt_arrow_r_gray.png");
    button->setPosition(vantor::Vec2(500.f, 140.f));
    button->setEnabled(enabled);
    onPress(button, [this] { getPresentListRequest(currentPage + 1); });
    addChild(button, kNextZ, kNextTag);
}

void PresentListLayer::createPrevButton(bool enabled) {
    vantor::Button* button = plainButton("init/Main/PresentList/bt_arrow_l.png", "init/Main/PresentList/bt_arrow_l.png",
                                         "init/Main/PresentList/bt_arrow_l_gray.png");
    button->setPosition(vantor::Vec2(220.f, 140.f));
    button->setEnabled(enabled);
    onPress(button, [this] { getPresentListRequest(currentPage - 1); });
    addChild(button, kPrevZ, kPrevTag);
}

// The node must be a Widget, as the cast is unchecked. Some of these buttons lie on rows of the
// scroll list, so a finger that drags the list can be released on one. A release 30 points from
// the touch-down runs the action; one of 50 or more is ignored, without a sound. The action is
// copied into the listener and so lives as long as the button does.
void PresentListLayer::onPress(vantor::Node* node, const std::function<void()>& action) {
    auto* button = static_cast<vantor::Widget*>(node);
    button->addTouchEventListener([action](vantor::Ref* sender, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        auto* b = static_cast<vantor::Widget*>(sender);
        if (calculateDistance(b->getTouchBeganPosition(), b->getTouchEndPosition()) >= kTapDistance) return;
        playButtonSound();
        action();
    });
}

// The blocker goes up before the request is sent, leaving no gap for a second press.
// showReceiveReply takes it down again, so every receive request has to end there.
void PresentListLayer::receiveSpecificOnePresentRequest(const std::string& naviPresentLogId) {
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + "present/receive_specific_one_present.php";
    const std::string body =
        "&user_master_id=" + SaveData::loadString("user_master_id") + "&navi_present_log_id=" + naviPresentLogId;
    // One token per press, kept by the resends: a reply lost after the server granted the
    // present is answered again, not granted again.
    lastRequestToken = HttpConnectNew::sendSpendingHttpRequest(
        this, url, body, [this](const std::string& text) { receiveSpecificOnePresentCallback(text); });
}

void PresentListLayer::receiveAllPresentInOnePageRequest(int page) {
    createModalLayer();
    const std::string url = HostManager::getInstance()->getHostName() + "present/receive_all_present_in_one_page.php";
    const std::string body = "&user_master_id=" + SaveData::loadString("user_master_id") + "&page=" + toString(page);
    // Above all here: a resend granted anew would take the presents that moved up into the page.
    lastRequestToken = HttpConnectNew::sendSpendingHttpRequest(
        this, url, body, [this](const std::string& text) { receiveAllPresentInOnePageCallback(text); });
}

void PresentListLayer::receiveSpecificOnePresentCallback(const std::string& text) {
    showReceiveReply(text, PopupOk::SIZE_620_300);
}

void PresentListLayer::receiveAllPresentInOnePageCallback(const std::string& text) {
    showReceiveReply(text, PopupOk::SIZE_620_400);
}

// Shared end of both receives; just the popup size differs. The blocker is removed first, so the
// error path unblocks the screen too, and because it would lie above the popup and take its taps.
// After a success the page is asked for again, since the received presents should no longer be in
// it. The popup's tag lies outside the range cleared by the list reply, so it stays up during that
// reload.
void PresentListLayer::showReceiveReply(const std::string& text, int popupSize) {
    removeModalLayer();
    QelConsoleUtil::Log("result:\n%s", text.c_str());
    const json11::Json reply = parse(text);
    if (popup_parts::showReplyError(this, reply, kPopupZ, kPopupTag)) return;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(reply["receive_message"].string_value(), [] {}, popupSize, false);
    addChild(popup, kPopupZ, kPopupTag);
    getPresentListRequest(currentPage);
}

// Has the highest z of the layer's children, above the header as well, so the return button cannot
// be pressed while a receive is running.
void PresentListLayer::createModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー生成");
    vantor::Layer* blocker = vantor::Layer::create();
    blocker->setPosition(0.f, 0.f);
    popup_parts::swallowAllTouches(blocker);
    addChild(blocker, kModalZ, kModalTag);
}

void PresentListLayer::removeModalLayer() {
    QelConsoleUtil::Log("タップ禁止レイヤー削除");
    removeChildByTag(kModalTag, true);
}
