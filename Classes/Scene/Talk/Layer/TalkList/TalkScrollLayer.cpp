/*
 * Keeps the talk list in two forms, the merged JSON records in _rooms and the row sprites in
 * _rows. setScroll and updateScroll take data into _rooms and note each id in _given; calcScroll
 * then turns the noted records into new or refreshed rows, sorts them and stacks them. leaveGroup
 * takes a room out of both without a layout, so its gap stays until the next calcScroll. The touch
 * handlers share _selected, _swipe_mode and _recent_points, and the scroll view's own touches are
 * off while a swipe runs.
 */
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "2d/Sprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocketArea.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kGuideImage = "init/Talk/new_talk/frame/chat_guide.png";

// The incoming value of key when the object has it, else the listed one.
json11::Json mergedValue(const json11::Json& listed, const json11::Json& incoming, const char* key) {
    // A missing key and an explicit null read the same in json11, so neither can clear a listed
    // value. An empty string or a 0 does replace it: an incoming talk_no of 0 wins over a listed
    // 7.
    return incoming[key].is_null() ? listed[key] : incoming[key];
}

TalkBlockSprite* asRow(vantor::Node* node) { return static_cast<TalkBlockSprite*>(node); }

} // namespace

bool TalkScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("TalkScrollLayer");
    makeTopAnchoredList(1092);
    // A cancelled swipe ends like a lifted one, so the list's own drag is never left off.
    _touch_listener->onTouchCancelled = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    return true;
}

void TalkScrollLayer::setScroll(const std::vector<json11::Json>& rooms) {
    for (const json11::Json& room : rooms) {
        // JSON equality: a room listed under 12 is not the room "12".
        const json11::Json& id = room["talk_group_id"];
        const bool listed = std::any_of(_rooms.begin(), _rooms.end(),
                                        [&id](const json11::Json& r) { return r["talk_group_id"] == id; });
        // A room that comes twice in one batch is merged the second time, since its first copy is
        // already in _rooms.
        if (listed) {
            updateScroll(room);
        } else {
            _rooms.push_back(room);
            _given.insert(room["talk_group_id"].int_value());
        }
    }
    // updateScroll lays out by itself; this call is for the rooms just added, and for an empty
    // list, which needs its guide picture.
    calcScroll();
}

std::string TalkScrollLayer::mergedDate(const json11::Json& listed, const json11::Json& incoming) {
    if (incoming["last_talk_date"].is_string() && !incoming["last_talk_date"].string_value().empty()) {
        return incoming["last_talk_date"].string_value();
    }
    if (incoming["insert_date"].is_string() && !incoming["insert_date"].string_value().empty()) {
        return incoming["insert_date"].string_value();
    }
    return listed["last_talk_date"].string_value();
}

void TalkScrollLayer::updateScroll(const json11::Json& object) {
    const int id = object["talk_group_id"].int_value();
    auto it = std::find_if(_rooms.begin(), _rooms.end(),
                           [id](const json11::Json& r) { return r["talk_group_id"].int_value() == id; });
    if (it == _rooms.end()) {
        TalkSocketArea::emit("get_add_talk_group", json11::Json(json11::Json::object{{"talk_group_id", id}}).dump());
        return;
    }
    const json11::Json listed = *it;
    // The record is rebuilt from this fixed set of keys, so any other key of the listed room does
    // not survive a merge. The id, is_pair and the two user ids come from the listed room even
    // when object carries them; the rest takes the incoming value first.
    json11::Json merged = json11::Json::object{
        {"talk_group_id", listed["talk_group_id"].int_value()},
        {"is_pair", listed["is_pair"].string_value()},
        {"leader_user_master_id", listed["leader_user_master_id"].int_value()},
        {"sub_user_master_id", listed["sub_user_master_id"].int_value()},
        {"name", mergedValue(listed, object, "name").string_value()},
        {"talk_type", mergedValue(listed, object, "talk_type").string_value()},
        {"comment", mergedValue(listed, object, "comment").string_value()},
        {"talk_no", mergedValue(listed, object, "talk_no").int_value()},
        {"number", mergedValue(listed, object, "number").int_value()},
        {"last_talk_date", mergedDate(listed, object)},
    };
    // The erase ends the life of it, so it follows the last read through it. The place in _rooms
    // does not matter, because calcScroll orders the rows by date.
    _rooms.erase(it);
    _rooms.push_back(merged);
    _given.insert(id);
    calcScroll();
}

long long TalkScrollLayer::dateOrder(const std::string& lastTalkDate) {
    // The digits of "YYYY-MM-DD hh:mm:ss"; a date without all of them is the oldest.
    static constexpr size_t kDigits[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    if (lastTalkDate.size() < 19) return 0;
    long long n = 0;
    for (size_t at : kDigits) {
        const char c = lastTalkDate[at];
        if (c < '0' || c > '9') return 0;
        // The year is read first and the seconds last, so comparing the numbers compares the
        // times. Fourteen digits do not fit in a 32-bit int.
        n = n * 10 + (c - '0');
    }
    return n;
}

void TalkScrollLayer::calcScroll() {
    _container->removeChildByTag(kGuideTag);
    if (_rooms.empty()) {
        if (vantor::Sprite* guide = vantor::Sprite::create(kGuideImage)) {
            // With no rows the content height is 0 and the offset set below equals the view
            // height, which puts the container's origin at the top of the view. The top-centre
            // anchor makes the picture hang down from there.
            guide->setAnchorPoint(vantor::Vec2(0.5f, 1));
            guide->setPosition(vantor::Vec2(360, 0));
            _container->addChild(guide, 200, kGuideTag);
        }
    }
    // Only the rooms given since the last layout can differ from their rows, unless the
    // day changed (the dates are shown against today): then every row is brought in line.
    const std::string localNow = MessageRule::localNowText();
    // _layout_day starts empty, so the first layout counts as a new day too.
    const bool newDay = localNow.compare(0, 10, _layout_day) != 0;
    _layout_day = localNow.substr(0, 10);
    std::unordered_multimap<int, TalkBlockSprite*> byId;
    byId.reserve(static_cast<size_t>(_rows.size()));
    for (vantor::Node* node : _rows) byId.emplace(asRow(node)->talk_group_id, asRow(node));

    for (const json11::Json& room : _rooms) {
        const int id = room["talk_group_id"].int_value();
        // A skipped room must already have its row, so whatever changes or adds a record in _rooms
        // has to put its id in _given, or the change stays unseen until the day turns.
        if (!newDay && _given.count(id) == 0) continue;
        auto range = byId.equal_range(id);
        if (range.first != range.second) {
            for (auto it = range.first; it != range.second; ++it) it->second->updateFrom(room, localNow);
            continue;
        }
        // Fixed for the life of the row's tap callback. That holds because updateScroll keeps the
        // listed is_pair and updateFrom does not copy it.
        const bool isPair = room["is_pair"].string_value() == "Y";
        TalkBlockSprite* row = TalkBlockSprite::create();
        row->setBlock(
            room,
            [row, isPair](vantor::Ref*) {
                if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(row, "TalkScene"))) {
                    talk->getChatAtId(row->talk_group_id, isPair);
                }
            },
            _scroll_view);
        row->setIsSwipe(true);
        _container->addChild(row, 1);
        _rows.push_back(row);
        // A later room in this pass that reads as the same int id then updates this row instead of
        // making a second one.
        byId.emplace(id, row);
    }

    _given.clear();

    // Newest first; the key is computed once per row, not per comparison.
    std::vector<std::pair<long long, vantor::Node*>> order;
    order.reserve(static_cast<size_t>(_rows.size()));
    for (vantor::Node* node : _rows) order.emplace_back(dateOrder(asRow(node)->last_talk_date), node);
    // Rows with equal keys, such as several without a usable date, come in no fixed order.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    _rows.clear();
    for (const auto& entry : order) _rows.push_back(entry.second);

    _content_height = 0;
    for (vantor::Node* row : _rows) _content_height = static_cast<int>(_content_height + row->getContentSize().height);
    int y = _content_height;
    for (vantor::Node* row : _rows) {
        // With a top-left anchor, y is the row's upper edge. Three rows of 124 give a height of
        // 372 and upper edges at 372, 248 and 124, so the last row ends at 0.
        row->setAnchorPoint(vantor::Vec2(0, 1));
        row->setPosition(vantor::Vec2(0, static_cast<float>(y)));
        y = static_cast<int>(y - row->getContentSize().height);
    }
    const float viewHeight = _scroll_view->getViewSize().height;
    _scroll_view->setContentSize(vantor::Size(getContentSize().width, static_cast<float>(_content_height)));
    // Puts the content's top at the view's top, whichever is taller: a view of 900 gives 528 for a
    // content of 372, and -340 for one of 1240.
    _scroll_view->setContentOffset(vantor::Vec2(0, viewHeight - static_cast<float>(_content_height)), false);
    _scroll_view->setViewSize(vantor::Size(720, viewHeight));
}

void TalkScrollLayer::leaveGroup(int talkGroupId) {
    auto it = std::find_if(_rooms.begin(), _rooms.end(),
                           [talkGroupId](const json11::Json& r) { return r["talk_group_id"].int_value() == talkGroupId; });
    if (it != _rooms.end()) _rooms.erase(it);
    for (int i = 0; i < _rows.size(); ++i) {
        TalkBlockSprite* row = asRow(_rows[i]);
        if (row->talk_group_id != talkGroupId) continue;
        // The finger may still be down on this row; without this, the next move or lift would use
        // a row that has been removed.
        if (_selected == row) _selected = nullptr;
        row->removeFromParentAndCleanup(true);
        _rows.remove(i);
        break;
    }
}

std::vector<TalkBlockSprite*> TalkScrollLayer::getRows() const {
    std::vector<TalkBlockSprite*> rows;
    for (vantor::Node* node : _rows) rows.push_back(asRow(node));
    return rows;
}

TalkBlockSprite* TalkScrollLayer::findRow(int talkGroupId) const {
    for (vantor::Node* node : _rows) {
        if (asRow(node)->talk_group_id == talkGroupId) return asRow(node);
    }
    return nullptr;
}

// --- The swipe ---

bool TalkScrollLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    const vantor::Vec2 inLayer = convertToNodeSpace(touch->getLocation());
    if (!_scroll_view->getBoundingBox().containsPoint(inLayer)) return false;
    // A touch that hits no row leaves _selected as the end of the last touch left it, null, and
    // onTouchMoved then gives the drag back to the list.
    for (vantor::Node* node : _rows) {
        TalkBlockSprite* row = asRow(node);
        if (row->getIsSwipe() && Utility::containsPoint(row, touch->getLocation())) {
            _selected = row;
            break;
        }
    }
    _first_move_seen = false;
    _swipe_mode = false;
    return true;
}

void TalkScrollLayer::onTouchMoved(vantor::Touch* touch, vantor::Event*) {
    if (!_first_move_seen) {
        // The choice is made once per touch, from the way covered since it began: 20 across and 10
        // down is 0.5 and slides the row, 10 across and 20 down is 2 and scrolls the list.
        const vantor::Vec2 d = touch->getLocation() - touch->getStartLocation();
        // A move straight up or down (dx 0) never slides a row.
        if (d.x != 0 && std::fabs(d.y / d.x) <= kSwipeSlope) {
            _swipe_mode = true;
            _scroll_view->setTouchEnabled(false);
            _recent_points.clear();
        }
    }
    if (_swipe_mode) {
        if (_selected != nullptr) {
            if (vantor::Node* content = _selected->getChildByTag(TalkBlockSprite::kContentTag)) {
                const float x = std::clamp(content->getPositionX() + touch->getDelta().x, kContentMinX, 0.f);
                content->setPositionX(x);
            }
            _recent_points.push_back(touch->getLocation());
            if (_recent_points.size() > kRecentPoints) _recent_points.pop_front();
        } else {
            _scroll_view->setTouchEnabled(true);
            _swipe_mode = false;
        }
    }
    _first_move_seen = true;
}

void TalkScrollLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (_swipe_mode) {
        _scroll_view->setTouchEnabled(true);
        if (_selected != nullptr) {
            const float oldest = _recent_points.empty() ? touch->getLocation().x : _recent_points.front().x;
            // Only the recent movement counts, not how far the row is open. From 400 to 340 is -60
            // and opens; from 400 to 360 is -40 and closes, as does a slow drag over a long way.
            // With no recorded point the difference is 0, which closes.
            if (touch->getLocation().x - oldest < kOpenDistance) {
                _selected->openAction();
            } else {
                _selected->closeAction();
            }
        }
    }
    _selected = nullptr;
    _swipe_mode = false;
}

void TalkScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void TalkScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
