/*
 * Keeps the rows of the area chat free of repeats, sorted and stacked, and asks for older pages.
 * setScroll turns new messages into rows and ends in calcScroll, which sorts _rows, resizes the
 * scroll view and places the rows. Scrolling back reaches scrollViewDidScroll, which sends the id
 * of the first row in _rows, and the older page comes in through setScroll again. _rows and
 * _area_talk_ids belong together: both are filled in setScroll and emptied in resetChat.
 */
#include "Scene/Talk/Layer/AreaChat/AreaChatScrollLayer.h"

#include <algorithm>
#include <utility>

#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Scene/Talk/Layer/AreaChat/AreaCommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocketArea.h"
#include "ui/ScrollView.h"

namespace {

// The cast is unchecked, so _rows must hold nothing but AreaCommentBlockSprite nodes, as setScroll
// puts there.
AreaCommentBlockSprite* asRow(vantor::Node* node) { return static_cast<AreaCommentBlockSprite*>(node); }

// Compared as text, "100" would sort before "99".
long long areaOrder(const std::string& areaTalkId) { return fromString<long long>(areaTalkId); }

// The town layer of the town scene that holds the drawer: page container, drawer, town scene.
TownLayer* townLayerOf(vantor::Node* layer) {
    vantor::Node* node = layer;
    // A shorter parent chain ends in null; setScroll then keeps the blocked ids it had and shows
    // no balloons.
    for (int i = 0; i < 3 && node != nullptr; ++i) node = node->getParent();
    auto* town = dynamic_cast<TownScene*>(node);
    return town != nullptr ? town->getTownLayer() : nullptr;
}

} // namespace

bool AreaChatScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("AreaChatScrollLayer");
    makeTopAnchoredList(1005);
    return true;
}

void AreaChatScrollLayer::resetChat() {
    QelConsoleUtil::Log("AreaChatScrollLayer::resetChat()");
    _rows.clear();
    // Left filled, this set would make setScroll drop the same messages when they are delivered
    // again.
    _area_talk_ids.clear();
    _container->removeAllChildrenWithCleanup(true);
}

void AreaChatScrollLayer::setScroll(const json11::Json& messages) {
    // Taken before rows are added, since afterwards a first page could not be told from a later
    // one.
    const bool firstFill = _rows.size() == 0;
    TownLayer* town = townLayerOf(this);
    if (town != nullptr) _ng_user_ids = town->getNgUserList();
    for (const json11::Json& message : messages.array_items()) {
        const std::string id = message["area_talk_id"].string_value();
        if (!_area_talk_ids.insert(id).second) continue;
        AreaCommentBlockSprite* row = AreaCommentBlockSprite::create();
        if (row == nullptr) continue;
        _container->addChild(row);
        row->setComment(message, [](vantor::Ref*) {}, _scroll_view);
        // Stored before the blocked check, so a blocked row still takes part in sorting and
        // paging.
        _rows.push_back(row);
        const int sender = message["user_master_id"].int_value();
        if (_ng_user_ids.find(sender)) {
            row->setIsNg(true);
            row->setScale(0);
            continue;
        }
        const std::string balloon = message["comment_map"].string_value();
        if (!balloon.empty() && town != nullptr) town->commentModel(sender, balloon);
    }
    calcScroll(firstFill);
}

void AreaChatScrollLayer::calcScroll(bool firstFill) {
    std::vector<std::pair<long long, vantor::Node*>> order;
    order.reserve(static_cast<size_t>(_rows.size()));
    // The id is parsed once per row here rather than in each comparison. Rows stay children of
    // _container while _rows is emptied and refilled, and the stable sort keeps equal ids in their
    // earlier order.
    for (vantor::Node* row : _rows) order.emplace_back(areaOrder(asRow(row)->getAreaTalkId()), row);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    _rows.clear();
    for (const auto& entry : order) _rows.push_back(entry.second);

    const vantor::Node* parent = getParent();
    const vantor::Node* drawer = parent != nullptr ? parent->getParent() : nullptr;
    // With the drawer at y -200 and this layer at y 60 the height is -200 + 1060 - 60 = 800.
    float viewHeight = (drawer != nullptr ? drawer->getPositionY() : 0.f) + 1060.f - getPositionY();
    if (viewHeight <= 0) viewHeight = 0;
    _scroll_view->setViewSize(vantor::Size(720, viewHeight));

    _content_height = 0;
    for (vantor::Node* row : _rows) {
        if (asRow(row)->getIsNg()) continue;
        _content_height = static_cast<int>(_content_height + row->getContentSize().height);
    }
    // Rows are stacked downwards from the full height: heights 120 and 80 give 200, so the older
    // row has its top at 200 and the newer at 80. Both loops must skip the same blocked rows, or
    // the stack would not end at 0.
    int y = _content_height;
    for (vantor::Node* row : _rows) {
        if (asRow(row)->getIsNg()) continue;
        row->setAnchorPoint(vantor::Vec2(0, 1));
        row->setPosition(vantor::Vec2(0, static_cast<float>(y)));
        y = static_cast<int>(y - row->getContentSize().height);
    }
    _scroll_view->setContentSize(vantor::Size(getContentSize().width, static_cast<float>(_content_height)));
    if (firstFill) {
        const float bottom = _scroll_view->maxContainerOffset().y;
        QelConsoleUtil::Log("開始位置：%f", bottom);
        _scroll_view->setContentOffset(vantor::Vec2(0, bottom), true);
    }
}

std::vector<AreaCommentBlockSprite*> AreaChatScrollLayer::getRows() const {
    std::vector<AreaCommentBlockSprite*> rows;
    for (vantor::Node* node : _rows) rows.push_back(asRow(node));
    return rows;
}

void AreaChatScrollLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    // An empty list has no id to page from.
    if (_rows.size() == 0 || view != _scroll_view) return;
    // The oldest row held, shown or blocked.
    const std::string oldest = asRow(_rows[0])->getAreaTalkId();
    // The request captures oldest by value, so it does not depend on the rows still being there
    // when it runs.
    MessageRule::pageOnScroll(this, view, _content_height, &_loading, [oldest] {
        QelConsoleUtil::Log("スクロール成功:%s", oldest.c_str());
        TalkSocketArea::emit("get_area_chat", json11::Json(json11::Json::object{{"channel_no", SaveData::loadInt("channel_no")},
                                                                                {"last_id", oldest},
                                                                                {"town_id", SaveData::loadInt("town_id")}})
                                                  .dump());
    });
}

void AreaChatScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

bool AreaChatScrollLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 p = touch->getLocationInView();
    const vantor::Size content = _container->getContentSize();
    // The accepted area reaches from the scroll view's y down by the content height, edges
    // included: y 1005 and height 800 accept 205 to 1005.
    const float top = _scroll_view->getPositionY() - content.height;
    if (p.x >= 0 && p.x <= content.width && p.y >= top && p.y <= top + content.height) return true;
    QelConsoleUtil::Log("バウンディング,%f,%f,%f,%f", 0.f, top, content.width, content.height);
    QelConsoleUtil::Log("エリアちゃ貫通,%f", p.y);
    QelConsoleUtil::Log("エリアちゃ貫通2,%f,%f", p.x, p.y);
    return false;
}

void AreaChatScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void AreaChatScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
