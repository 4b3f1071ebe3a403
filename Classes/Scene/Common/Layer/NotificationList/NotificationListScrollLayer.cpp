/*
 * Turns the parsed reply into a column of tappable rows inside a scroll view. init only stores the
 * JSON; entering the scene runs createScrollView, which has createList make all the rows and then
 * sizes the content from the last one, so the list has to exist before the height is worked out.
 * Each row's listener carries its own notice's values and, once the touch passes as a tap, hands
 * them to onTouchNotification, which may open another screen and remove the parent.
 */
#include "Scene/Common/Layer/NotificationList/NotificationListScrollLayer.h"

#include <climits>

#include "Scene/AllTown/AllTownScene.h"
#include "Scene/Common/Layer/NotificationList/NotificationListSprite.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"

using json11::Json;

namespace {

// Anything but a JSON string, a missing field included, reads as empty text, which parseId in turn
// makes 0.
std::string textOf(const Json& value) { return value.is_string() ? value.string_value() : std::string(); }

bool opensPost(const std::string& type) { return type == "thread_comment" || type == "thread_like"; }

} // namespace

NotificationListScrollLayer* NotificationListScrollLayer::create(Json json) {
    auto* layer = new NotificationListScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(json)));
}

bool NotificationListScrollLayer::init(Json json) {
    if (!Layer::init()) return false;
    _json = std::move(json);
    return true;
}

NotificationListScrollLayer::~NotificationListScrollLayer() = default;

void NotificationListScrollLayer::onEnter() {
    Layer::onEnter();
    createScrollView();
}

int NotificationListScrollLayer::parseId(const std::string& text) {
    // INT_MAX has ten digits, so longer text is refused before the loop; ten digits can't overflow
    // the long long. "2147483647" is returned as it is, "2147483648" gives 0, and so does "-5", as
    // the sign is no digit. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value > INT_MAX ? 0 : static_cast<int>(value);
}

void NotificationListScrollLayer::createScrollView() {
    // onEnter runs on every entry; finding the view by its tag keeps the rows and the scroll
    // position from the first one.
    if (getChildByTag(kScrollViewTag) != nullptr) return;
    auto* view = vantor::ScrollView::create(vantor::Size(kViewWidth, kViewHeight));
    view->setIgnoreAnchorPointForPosition(false);
    view->setAnchorPoint(vantor::Vec2(0, 0));
    view->setPosition(vantor::Vec2(0, kViewY));
    view->setDirection(vantor::ScrollView::Direction::VERTICAL);
    view->setBounceable(true);
    view->setDelegate(this);
    addChild(view, 0, kScrollViewTag);

    vantor::Layer* list = createList();
    list->setTag(kListTag);
    view->setContainer(list);

    const int count = countJsonData(_json["notification_list"]);
    // One row's height stands for all of them; with no row it is 0 and the content is just the
    // margin.
    const float rowHeight = _last_row != nullptr ? _last_row->getContentSize().height : 0.f;
    const float contentHeight = static_cast<float>(count) * rowHeight + kContentMargin;
    view->setContentSize(vantor::Size(kViewWidth, contentHeight));
    // Lines up the top of the content with the top of the view. If 20 rows were 120 high, the
    // content would be 20 * 120 + 91 = 2491 and the offset 1189 - 2491 = -1302.
    view->setContentOffset(vantor::Vec2(0, view->getViewSize().height - contentHeight), false);
}

vantor::Layer* NotificationListScrollLayer::createList() {
    auto* list = vantor::Layer::create();
    const Json& notices = _json["notification_list"];
    const int count = countJsonData(notices);
    for (int i = 0; i < count; ++i) {
        // Notices are looked up by the texts "0", "1" and so on, not by array position. A missing
        // key gives a null value, whose texts read empty and whose ids read 0.
        const Json& entry = notices[toString(i)];
        const int notificationListId = parseId(textOf(entry["notification_list_id"]));
        const int fromUserMasterId = parseId(textOf(entry["from_user_master_id"]));
        const std::string type = textOf(entry["type"]);
        // id1 to id3 are read as JSON numbers, unlike the two ids above; a value of another type
        // gives 0.
        const int id1 = entry["id1"].int_value();
        const int id2 = entry["id2"].int_value();
        const std::string text1 = textOf(entry["text1"]);
        NotificationListSprite* row = NotificationListSprite::create(
            notificationListId, fromUserMasterId, textOf(entry["comment"]), textOf(entry["date_text"]), id1, id2,
            entry["id3"].int_value(), text1, textOf(entry["text2"]), textOf(entry["text3"]));
        // A skipped row leaves its place empty, since positions follow i and the content height
        // counts notices, not rows.
        if (row == nullptr) continue;
        row->setAnchorPoint(vantor::Vec2(0, 0));
        row->setPosition(vantor::Vec2(0, static_cast<float>(i) * row->getContentSize().height));
        // The notice's values are captured by copy, because these locals end with each pass of the
        // loop while the listener stays with the row.
        row->addTouchEventListener([this, row, notificationListId, type, id1, id2, text1](
                                       vantor::Ref*, vantor::Widget::TouchEventType event) {
            if (event != vantor::Widget::TouchEventType::ENDED) return;
            // Measures the straight line from start to end, not the path: from (100, 400) to (118,
            // 424) is exactly 30 and still a tap.
            if (row->getTouchBeganPosition().distance(row->getTouchEndPosition()) > kTapSlop) return;
            onTouchNotification(notificationListId, type, id1, id2, text1);
        });
        _last_row = row;
        list->addChild(row);
    }
    return list;
}

// Nothing to do on scrolling: all rows exist from the start.
void NotificationListScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}

void NotificationListScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void NotificationListScrollLayer::onTouchNotification(int notificationListId, const std::string& type, int id1,
                                                      int id2, const std::string& text1) {
    QelConsoleUtil::Log("NotificationListScrollLayer: notice %d (%s) tapped", notificationListId, type.c_str());
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
    if (!opensPost(type)) return;

    // Closing the screen releases this layer: keep it until the end of the call.
    vantor::RefPtr<vantor::Node> hold(this);
    vantor::Node* screen = getParent();
    if (auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"))) {
        town->addChildThreadReplyLayer(toString(id1));
    } else {
        // The footer's host: screen -> footer -> host. Only the category map opens a board.
        vantor::Node* footer = screen != nullptr ? screen->getParent() : nullptr;
        // Each step up may be null, and the cast of a null or of another kind of host gives null
        // too; the list then stays open.
        auto* map = dynamic_cast<AllTownScene*>(footer != nullptr ? footer->getParent() : nullptr);
        if (map == nullptr) return;
        map->addChildThreadListLayer(id2, text1);
    }
    // Comes last because the lookups above climb through the parent chain that this cuts.
    if (screen != nullptr) screen->removeFromParentAndCleanup(true);
}

vantor::ScrollView* NotificationListScrollLayer::getScrollView() const {
    return dynamic_cast<vantor::ScrollView*>(getChildByTag(kScrollViewTag));
}
