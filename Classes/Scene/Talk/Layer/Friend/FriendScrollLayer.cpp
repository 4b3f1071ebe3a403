/*
 * Runs the friend page: a heading with the friend count, one row per friend and a block of
 * recommended users. Updates to the follow, followed and recommendation lists end in calcScroll,
 * which derives the friends, creates missing rows and stacks the blocks; _rows then holds them in
 * display order for the touch handlers. Two requests go out from here, one for the recommendations
 * and one that may open the reward popup. A touch that starts sideways on a row slides its content
 * and, on release, opens or closes it.
 */
#include "Scene/Talk/Layer/Friend/FriendScrollLayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Talk/Layer/Friend/FriendListLayout.h"
#include "Scene/Talk/Layer/Friend/FriendPopupOk.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "ui/ScrollView.h"

using json11::Json;

namespace {

// A hash key equal for equal JSON values (5 and "5" differ): the number, the text, or the dump.
std::string idKey(const Json& id) {
    // The prefix keeps the kinds apart: 5 gives "n5", the text "5" gives "s5", and 5.5, whose int
    // value 5 differs from it, falls through to its dump as "j5.5". A missing id is null and gives
    // "jnull", so entries without an id count as equal.
    if (id.is_number()) {
        const double n = id.number_value();
        if (n == static_cast<double>(id.int_value())) return "n" + std::to_string(id.int_value());
    } else if (id.is_string()) {
        return "s" + id.string_value();
    }
    return "j" + id.dump();
}

// Appends each element of users (a JSON array; anything else counts as empty) whose
// user_master_id value no entry of list has.
void appendUnique(std::vector<Json>& list, const Json& users) {
    std::unordered_set<std::string> held;
    for (const Json& e : list) held.insert(idKey(e["user_master_id"]));
    for (const Json& user : users.array_items()) {
        // The second value of insert tells whether the key was new, so a user repeated inside
        // users is also added just once.
        if (held.insert(idKey(user["user_master_id"])).second) list.push_back(user);
    }
}

// The first entry whose user_master_id is a JSON number equal to id goes.
void removeFirstNumber(std::vector<Json>& list, int id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Json& e) {
        const Json& v = e["user_master_id"];
        // int_value() is 0 for a text or a missing id, so without the is_number test an id of 0
        // would remove such an entry; the last test keeps 5.5 from matching 5.
        return v.is_number() && v.int_value() == id && v.number_value() == static_cast<double>(id);
    });
    if (it != list.end()) list.erase(it);
}

// A higher rank stands nearer the top. The names must match those given with setName; a block with
// any other name gets 3, which lies between the heading (4) and the recommendations (1).
int blockRank(const vantor::Node* block) {
    const std::string& name = block->getName();
    if (name == "wait_sprite") return 5;
    if (name == "friend_sprite") return 4;
    if (name == "request_sprite") return 2;
    if (name == "friend_recomment_sprite") return 1;
    return 3;
}

} // namespace

bool FriendScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    setName("FriendScrollLayer");

    _recommend_list.clear();
    // The reply ends in calcScroll, which uses the scroll view, the heading and the recommendation
    // block built below, so it must not be delivered before init has finished.
    getFriendRecommendRequest();

    _touch_listener = popup_parts::routeTouchesToLayer(this, false);

    _container = vantor::Layer::create();
    _scroll_view = talk_parts::topAnchoredList(1092, this, _container);
    addChild(_scroll_view, 10);

    _recommend_block = FriendRecommendBlockSprite::create();
    _recommend_block->setBlock(this);
    _recommend_block->setName("friend_recomment_sprite");
    _container->addChild(_recommend_block, kRowZ);
    _recommend_block->setVisible(false);

    _heading = FriendLabelNode::create();
    _container->addChild(_heading);
    _heading->build();
    _heading->setName("friend_sprite");
    return true;
}

void FriendScrollLayer::onExit() {
    Layer::onExit();
    // The request callbacks capture a plain this, so open requests are withdrawn here before a
    // reply could call into a layer that no longer exists.
    HttpConnectNew::removeRequestByRequestedRefPointer(this);
}

// --- Lists ---

void FriendScrollLayer::addFriend(const Json& follow_json, const Json& followed_json) {
    // Entries are added to those already held. With follow ids 3 and 5 and followed ids 5 and 8,
    // calcScroll makes 5 the only friend, while 3 and 8 are just kept out of the recommendations.
    appendUnique(_follow_list, follow_json);
    appendUnique(_followed_list, followed_json);
    calcScroll();
}

void FriendScrollLayer::removeFriend(const std::vector<int>& id_vec) {
    for (int id : id_vec) {
        removeFirstNumber(_follow_list, id);
        removeFirstNumber(_followed_list, id);
        auto row = std::find_if(_friend_rows.begin(), _friend_rows.end(),
                                [id](FriendBlockSprite* r) { return r->getUserMasterId() == id; });
        if (row != _friend_rows.end()) {
            // A touch may be holding this row; the pointer is cleared before the row is removed so
            // that onTouchMoved and onTouchEnded don't use it afterwards.
            if (_swipe_target == *row) _swipe_target = nullptr;
            (*row)->removeFromParentAndCleanup(true);
            // calcScroll adds friend rows but never takes one away, so the row has to leave
            // _friend_rows here.
            _friend_rows.erase(row);
        }
    }
    calcScroll();
}

void FriendScrollLayer::removeFriend(const QelVector<int>& ids) {
    std::vector<int> list;
    for (int i = 0; i < static_cast<int>(ids.size()); ++i) list.push_back(ids[i]);
    removeFriend(list);
}

void FriendScrollLayer::removeRecommend(const std::vector<int>& id_vec) {
    for (int id : id_vec) {
        auto it = std::find_if(_recommend_list.begin(), _recommend_list.end(),
                               [id](const Json& e) { return e["user_master_id"].int_value() == id; });
        if (it != _recommend_list.end()) _recommend_list.erase(it);
    }
    calcScroll();
}

QelVector<FriendUserRecord> FriendScrollLayer::getFriendList() const {
    QelVector<FriendUserRecord> friends;
    for (const Json& user : _friend_list) friends.push_back(FriendUserRecord::fromJson(user));
    return friends;
}

// --- Requests ---

void FriendScrollLayer::getFriendRecommendRequest() {
    const std::string url = HostManager::getInstance()->getHostName() + kRecommendPath;
    const std::string body = "user_master_id=" + SaveData::loadString("user_master_id");
    HttpConnectNew::sendHttpRequest(this, url, body, [this](const std::string& text) { getFriendRecommendCallback(text); },
                                    true);
}

void FriendScrollLayer::getFriendRecommendCallback(const std::string& result) {
    std::string error;
    const Json json = Json::parse(result, error);
    if (!error.empty()) {
        // A broken reply tells nothing about the recommendations: keep what is shown.
        QelConsoleUtil::Log("FriendScrollLayer: recommendation reply does not parse (%s)", error.c_str());
    } else if (json["error_message"].string_value().empty()) {
        _recommend_list.clear();
        const Json& list = json["friend_recommend_list"];
        // The list is an object with the keys "0", "1" and so on, and a missing key reads as null.
        // The loop ends at the first gap, so with keys "0" and "2" just the first user is taken.
        for (int i = 0;; ++i) {
            const Json& user = list[std::to_string(i)];
            if (user.is_null()) break;
            _recommend_list.push_back(user);
        }
    }
    calcScroll();
}

void FriendScrollLayer::friendAreaPresentCheck(const Json& friend_user_master_ids, vantor::Node* parent) {
    // The parent is held weakly, as it may be gone when the reply comes; a second check before
    // that reply replaces the parent of the first.
    _popup_parent.reset(parent);
    std::string ids;
    for (const Json& user : friend_user_master_ids.array_items()) {
        // Ids are joined with underscores, 12 and 7 giving "12_7"; an empty array still sends the
        // request, with an empty value.
        if (!ids.empty()) ids += "_";
        ids += std::to_string(user["user_master_id"].int_value());
    }
    const std::string url = HostManager::getInstance()->getHostName() + kAreaPresentPath;
    const std::string body =
        "user_master_id=" + SaveData::loadString("user_master_id") + "&friend_user_master_ids=" + ids;
    HttpConnectNew::sendHttpRequest(this, url, body, [this](const std::string& text) { friendAreaPresentCallBack(text); },
                                    true);
}

void FriendScrollLayer::friendAreaPresentCallBack(const std::string& result) {
    std::string error;
    const Json json = Json::parse(result, error);
    vantor::Node* parent = _popup_parent.get();
    if (parent == nullptr) return;
    // A reply that does not parse gives a null value, whose fields read as empty, so it ends here
    // too without a test of the error text.
    if (json["result_message"].string_value() != "reward_get") return;
    const Json& reward = json["reward_item"]["0"];
    const std::string rewardName = reward["reward_name"].string_value();
    const std::string rewardImagePath = reward["reward_image_path"].string_value();
    const std::string friendCount = reward["friend_count"].string_value();
    const std::string friendName = json["friend_data"]["0"]["friend_name"].string_value();
    FriendPopupOk* popup = FriendPopupOk::create();
    if (popup == nullptr) return;
    popup->friendSuccessPopup(friendName, rewardName, rewardImagePath, friendCount, [] {});
    parent->addChild(popup, kPopupZ);
}

// --- Layout ---

bool FriendScrollLayer::blockComesFirst(vantor::Node* a, vantor::Node* b) {
    // This is the same order as that of before in calcScroll, which compares keys worked out in
    // advance; a change to one belongs in the other as well.
    const int ra = blockRank(a);
    const int rb = blockRank(b);
    if (ra != rb) return ra > rb;
    auto* fa = dynamic_cast<FriendBlockSprite*>(a);
    auto* fb = dynamic_cast<FriendBlockSprite*>(b);
    if (fa == nullptr || fb == nullptr) return false;
    // std::string compares as unsigned bytes, a prefix first.
    return fa->getUserName() < fb->getUserName();
}

void FriendScrollLayer::calcScroll() {
    _friend_list.clear();

    // Nobody either list holds is recommended (ids compared as integers).
    std::unordered_set<int> related;
    related.reserve(_follow_list.size() + _followed_list.size());
    for (const Json& e : _follow_list) related.insert(e["user_master_id"].int_value());
    for (const Json& e : _followed_list) related.insert(e["user_master_id"].int_value());
    // Going from the back, an erase shifts only entries already looked at, so none is skipped.
    for (int i = static_cast<int>(_recommend_list.size()) - 1; i >= 0; --i) {
        if (related.count(_recommend_list[i]["user_master_id"].int_value()) != 0)
            _recommend_list.erase(_recommend_list.begin() + i);
    }

    // Both lists are unique by id value, so pairing them off in follow order is the
    // follow entries whose id value the followed list holds.
    std::unordered_set<std::string> followedIds;
    followedIds.reserve(_followed_list.size());
    for (const Json& e : _followed_list) followedIds.insert(idKey(e["user_master_id"]));
    for (const Json& e : _follow_list) {
        if (followedIds.count(idKey(e["user_master_id"])) != 0) _friend_list.push_back(e);
    }

    _recommend_block->addRecommendUser(_recommend_list);
    if (vantor::Label* label = _heading->getLabel())
        label->setString("フレンド(" + std::to_string(_friend_list.size()) + ")");

    std::unordered_set<int> rowIds;
    rowIds.reserve(_friend_rows.size() + _friend_list.size());
    for (FriendBlockSprite* row : _friend_rows) rowIds.insert(row->getUserMasterId());
    for (const Json& user : _friend_list) {
        const int id = user["user_master_id"].int_value();
        if (rowIds.count(id) != 0) continue;
        FriendBlockSprite* row = FriendBlockSprite::create();
        if (row == nullptr) continue;
        vantor::WeakRef<FriendScrollLayer> self(this);
        row->setFriend(
            user,
            [self, id](vantor::Ref*) {
                FriendScrollLayer* page = self.get();
                if (page == nullptr) return;
                if (auto* talk = dynamic_cast<TalkScene*>(Utility::searchNodeByName(page, "TalkScene"))) {
                    if (talk->userTapCallback) talk->userTapCallback(id);
                }
            },
            this);
        row->setIsSwipe(true);
        _container->addChild(row, kRowZ);
        // Kept in name order (a new row after the rows of an equal name), so the display
        // sort below finds the page in order and a re-lay stays linear in the rows.
        auto at = std::upper_bound(_friend_rows.begin(), _friend_rows.end(), row,
                                   [](FriendBlockSprite* a, FriendBlockSprite* b) { return a->getUserName() < b->getUserName(); });
        _friend_rows.insert(at, row);
        rowIds.insert(id);
    }

    _rows.clear();
    _rows.push_back(_heading);
    for (FriendBlockSprite* row : _friend_rows) _rows.push_back(row);
    if (!_recommend_list.empty()) {
        _recommend_block->setVisible(true);
        _rows.push_back(_recommend_block);
    } else {
        _recommend_block->setVisible(false);
    }
    // The sort keys are worked out once per block, not once per comparison.
    struct Keyed {
        int rank;
        const std::string* name;  // friend rows only
        vantor::Node* block;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(_rows.size());
    for (vantor::Node* block : _rows) {
        auto* row = dynamic_cast<FriendBlockSprite*>(block);
        keyed.push_back({blockRank(block), row != nullptr ? &row->getUserName() : nullptr, block});
    }
    auto before = [](const Keyed& a, const Keyed& b) {
        if (a.rank != b.rank) return a.rank > b.rank;
        if (a.name == nullptr || b.name == nullptr) return false;
        return *a.name < *b.name;
    };
    if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::stable_sort(keyed.begin(), keyed.end(), before);
    std::vector<vantor::Node*> order;
    order.reserve(keyed.size());
    _rows.clear();
    for (const Keyed& k : keyed) {
        order.push_back(k.block);
        _rows.push_back(k.block);
    }

    _content_height = FriendListLayout::stackFromTop(order, _scroll_view, getContentSize().width, false);
}

// --- Touches ---

bool FriendScrollLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // The scroll view's box is in this layer's coordinates, so the touch is converted for that
    // test, while the row test takes the touch location as it is. A touch outside the list is not
    // claimed.
    const vantor::Vec2 inPage = convertToNodeSpace(touch->getLocation());
    if (!_scroll_view->getBoundingBox().containsPoint(inPage)) return false;
    _swipe_target = nullptr;
    for (vantor::Node* block : _rows) {
        auto* row = dynamic_cast<FriendBlockBase*>(block);
        if (row != nullptr && row->getIsSwipe() && Utility::containsPoint(row, touch->getLocation())) {
            _swipe_target = row;
            break;
        }
    }
    _first_move = false;
    return true;
}

void FriendScrollLayer::onTouchMoved(vantor::Touch* touch, vantor::Event*) {
    if (!_first_move) {
        // Direction is decided once, on the first move. A move of (10, 3) has a ratio of 0.3 and
        // starts a swipe if kSwipeSlope is at least 0.3; otherwise the touch never becomes a
        // swipe.
        const vantor::Vec2 d = touch->getLocation() - touch->getStartLocation();
        // A purely vertical or a zero move is not sideways.
        if (d.x != 0 && std::fabs(d.y / d.x) <= kSwipeSlope) {
            _is_swiping = true;
            _scroll_view->setTouchEnabled(false);
            _recent_points.clear();
        }
    }
    if (_is_swiping) {
        // No row lies under the touch, or it was removed during the swipe, so scrolling is given
        // back to the list.
        if (_swipe_target == nullptr) {
            _scroll_view->setTouchEnabled(true);
            _is_swiping = false;
        } else if (vantor::Node* content = _swipe_target->getChildByTag(FriendBlockBase::kContentTag)) {
            float x = content->getPositionX() + touch->getDelta().x;
            // Limits the content to the range from kMostLeft to 0: at -10 a move of 25 to the
            // right would give 15 and is held at 0.
            if (x >= 0) x = 0;
            if (x <= kMostLeft) x = kMostLeft;
            content->setPosition(vantor::Vec2(x, content->getPositionY()));
            _recent_points.push_back(touch->getLocation());
            // Only the latest kRecentPoints positions are kept, so in a longer swipe the front is
            // a recent position, not the place where the touch began.
            if (static_cast<int>(_recent_points.size()) > kRecentPoints) _recent_points.pop_front();
        }
    }
    _first_move = true;
}

void FriendScrollLayer::onTouchEnded(vantor::Touch* touch, vantor::Event*) {
    if (_is_swiping) {
        _scroll_view->setTouchEnabled(true);
        if (_swipe_target != nullptr && !_recent_points.empty()) {
            // The last stretch of the movement decides, not the whole drag: a row pulled far left
            // and then pushed back right can give a dx above zero and close. From 400 to 300, dx
            // is -100, which opens the row if kOpenDistance is below 100.
            const float dx = touch->getLocation().x - _recent_points.front().x;
            if (dx < -kOpenDistance) _swipe_target->openAction();
            else _swipe_target->closeAction();
        }
    }
    _swipe_target = nullptr;
    _is_swiping = false;
}

void FriendScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void FriendScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
