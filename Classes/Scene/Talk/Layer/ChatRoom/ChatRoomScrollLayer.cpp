/*
 * Turns pages of message JSON into a column of rows for one open chat room. setScroll drops
 * messages of other rooms and repeated ones, builds rows for the rest and passes control to
 * calcScroll, which sorts, sizes and stacks them; rows whose media loads later come back through
 * calcScroll to be stacked again. Scrolling uses the first sorted row to ask the socket for older
 * messages. The room id ties these steps together: it filters input, names the read mark and is
 * cleared by resetChat, so work that needs the id must run before the reset.
 */
#include "Scene/Talk/Layer/ChatRoom/ChatRoomScrollLayer.h"

#include <algorithm>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Scene/Talk/Layer/ChatRoom/ChatRoomNotFriendMenuLayer.h"
#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "net/TalkSocketArea.h"
#include "ui/ScrollView.h"

namespace {

constexpr const char* kPlaceholderImage = "init/Talk/new_talk/frame/from676_94.png";
constexpr const char* kThumbnailImage = "init/Talk/bk_thum_chara_alpha.png";

// The cast is unchecked, so _rows may hold nothing but CommentBlockSprite nodes; setScroll is
// where they are added.
CommentBlockSprite* asRow(vantor::Node* node) { return static_cast<CommentBlockSprite*>(node); }

// Ids arrive as text but must be compared as numbers: as strings "10" would sort before "9".
long long talkOrder(const std::string& talkId) { return fromString<long long>(talkId); }

TalkScene* drawerOf(vantor::Node* node) { return dynamic_cast<TalkScene*>(Utility::searchNodeByName(node, "TalkScene")); }

} // namespace

bool ChatRoomScrollLayer::init() {
    if (!CommonScrollLayer::init(0, 0)) return false;
    _is_friend_you_to_me = true;
    _is_friend_me_to_you = true;
    setName("ChatRoomScrollLayer");
    makeTopAnchoredList(1005);
    return true;
}

void ChatRoomScrollLayer::setScroll(const json11::Json& messages, bool toBottom) {
    if (_rows.size() == 0) toBottom = true;
    for (const json11::Json& message : messages.array_items()) {
        // json11 reads a missing or non-numeric id as 0, so the is_number test keeps such a
        // message from matching a room with id 0.
        if (message["talk_group_id"].int_value() != _talk_group_id || !message["talk_group_id"].is_number()) continue;
        const std::string talkId = message["talk_id"].string_value();
        // The insert fails for an id already held, which also catches a message repeated within
        // the same page.
        if (!_talk_ids.insert(talkId).second) continue;
        CommentBlockSprite* row = CommentBlockSprite::create();
        // The row joins the container before setComment, because setComment finds its list, and
        // through it the scroll view, by walking up its parents.
        _container->addChild(row);
        row->setComment(message, [](vantor::Ref*) {}, _scroll_view);
        _rows.push_back(row);
    }
    calcScroll(toBottom);

    // The mark only rises, and is written once for the whole page.
    const std::string key = MessageRule::readMarkKey(_talk_group_id);
    const int stored = SaveData::loadInt(key.c_str());
    int highest = stored;
    for (vantor::Node* row : _rows) highest = std::max(highest, asRow(row)->getTalkNo());
    if (highest > stored) SaveData::saveInt(key.c_str(), highest);
    // The badge is refreshed on each call, even when the mark did not rise.
    if (TalkScrollLayer* list = talkList()) {
        if (TalkBlockSprite* row = list->findRow(_talk_group_id)) row->updateBlock();
    }
}

TalkScrollLayer* ChatRoomScrollLayer::talkList() {
    // The talk list is the room's sibling in the drawer; the search is for other places.
    vantor::Node* sibling = getParent() != nullptr ? getParent()->getChildByName("TalkScrollLayer") : nullptr;
    if (auto* list = dynamic_cast<TalkScrollLayer*>(sibling)) return list;
    return dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(this, "TalkScrollLayer"));
}

void ChatRoomScrollLayer::calcScroll(bool toBottom) {
    std::vector<std::pair<long long, vantor::Node*>> order;
    order.reserve(static_cast<size_t>(_rows.size()));
    for (vantor::Node* row : _rows) order.emplace_back(talkOrder(asRow(row)->getTalkId()), row);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only the pointer list is rebuilt here; the rows stay children of the container throughout.
    _rows.clear();
    for (const auto& entry : order) _rows.push_back(entry.second);

    const vantor::Node* parent = getParent();
    const vantor::Node* grand = parent != nullptr ? parent->getParent() : nullptr;
    // Example: with the grandparent and this layer both at y 0 the view is 1060 high; with this
    // layer at y 100 it is 960.
    float viewHeight = (grand != nullptr ? grand->getPositionY() : 0.f) + 1060.f - getPositionY();
    if (viewHeight <= 0) viewHeight = 0;
    _scroll_view->setViewSize(vantor::Size(720, viewHeight));

    // The placeholder is dropped on each layout and built again only while there are no rows, so
    // it disappears with the first message and follows a changed view height.
    _container->removeChildByTag(kPlaceholderTag);
    if (_rows.size() == 0) {
        vantor::Sprite* placeholder = vantor::Sprite::create(kPlaceholderImage);
        if (placeholder == nullptr) placeholder = vantor::Sprite::create();
        placeholder->setAnchorPoint(vantor::Vec2(0.5f, 1));
        placeholder->setPosition(vantor::Vec2(360, viewHeight));
        _container->addChild(placeholder, 200, kPlaceholderTag);
        const float half = placeholder->getContentSize().height / 2;
        vantor::Label* text = QELFontUtil::createWithTTFBySystemFontArgument("新しい友達に話しかけてみよう", "Helvetica", 30);
        text->setTextColor(vantor::Color4B(43, 43, 43, 255));
        text->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        text->setPosition(vantor::Vec2(383, half));
        placeholder->addChild(text, 200);
        const int pair = getPairToUserMasterId();
        if (pair > 0) addPlaceholderThumbnail(placeholder, pair);
    }

    _content_height = 0;
    for (vantor::Node* row : _rows) _content_height = static_cast<int>(_content_height + row->getContentSize().height);
    int bottomMargin = 100;
    // Rows shorter than the view are padded to its height so the first one starts at the top. With
    // a view of 1060, rows totalling 600 give a content height of 1060 and no margin; rows
    // totalling 3000 give 3000, plus a margin of 100 in the content size.
    if (static_cast<float>(_content_height) < viewHeight) {
        _content_height = static_cast<int>(viewHeight);
        bottomMargin = 0;
    }
    // Stacking starts at the top and goes down, so rows of 118 and 200 in a 1060 view have their
    // tops at 1060 and 942. Once the rows fill the view, the newest ends near y 0, and adding
    // older messages above leaves the coordinates of the rows below them as they were.
    int y = _content_height;
    for (vantor::Node* row : _rows) {
        row->setAnchorPoint(vantor::Vec2(0, 1));
        row->setPosition(vantor::Vec2(0, static_cast<float>(y)));
        y = static_cast<int>(y - row->getContentSize().height);
    }
    _scroll_view->setContentSize(vantor::Size(getContentSize().width, static_cast<float>(_content_height + bottomMargin)));
    // Without toBottom no offset is set here, which lets a page of older messages or a late
    // picture arrive without sending the reader to the newest message.
    if (toBottom) {
        const float bottom = _scroll_view->maxContainerOffset().y;
        QelConsoleUtil::Log("開始位置：%f", bottom);
        _scroll_view->setContentOffset(vantor::Vec2(0, bottom), true);
    }
}

std::vector<CommentBlockSprite*> ChatRoomScrollLayer::getRows() const {
    std::vector<CommentBlockSprite*> rows;
    for (vantor::Node* node : _rows) rows.push_back(asRow(node));
    return rows;
}

void ChatRoomScrollLayer::scrollViewDidScroll(vantor::ScrollView* view) {
    if (_rows.size() == 0 || view != _scroll_view) return;
    // calcScroll has sorted the rows, so index 0 is the oldest message and its id marks where the
    // next page begins.
    const std::string oldest = asRow(_rows[0])->getTalkId();
    const int room = _talk_group_id;
    // The request captures copies of the id and the room, so it does not depend on _rows or
    // _talk_group_id keeping their values. _loading is passed by address for pageOnScroll to use
    // as its state.
    MessageRule::pageOnScroll(this, view, _content_height, &_loading, [oldest, room] {
        QelConsoleUtil::Log("スクロール成功:%s", oldest.c_str());
        TalkSocketArea::emit("get_talk", json11::Json(json11::Json::object{{"last_id", oldest},
                                                                           {"size", kPageSize},
                                                                           {"talk_group_id", room}})
                                             .dump());
    });
}

void ChatRoomScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}

void ChatRoomScrollLayer::resetChat() {
    QelConsoleUtil::Log("ChatRoomScrollLayer::resetChat()");
    if (TalkScene* talk = drawerOf(this)) {
        if (talk->titleNode != nullptr && talk->titleNode->titleLabel != nullptr) talk->titleNode->titleLabel->setString(" ");
    }
    // With the id at -1, setScroll turns away a page that still arrives for the room just closed.
    _talk_group_id = -1;
    _rows.clear();
    // If these ids stayed, opening the same room again would skip its messages as already shown.
    _talk_ids.clear();
    _members = json11::Json::array{};
    _container->removeAllChildrenWithCleanup(true);
    _is_friend_you_to_me = true;
    _is_friend_me_to_you = true;
    // Goes through the close method, not just a child removal, so that the list's downward shift
    // is undone too.
    closeNotFriendAction();
}

void ChatRoomScrollLayer::addPlaceholderThumbnail(vantor::Node* placeholder, int userMasterId) {
    vantor::Sprite* thumbnail = vantor::Sprite::create(kThumbnailImage);
    if (thumbnail == nullptr) return;
    thumbnail->setScale(1.0f);
    thumbnail->setPosition(vantor::Vec2(60, placeholder->getContentSize().height / 2));
    placeholder->addChild(thumbnail, 200);
    TalkScene::getThumbnailRequest(thumbnail, userMasterId);
}

void ChatRoomScrollLayer::addMember(const json11::Json& members) {
    // json11 values cannot be changed in place, so the array is copied, extended and stored back.
    // The check runs against the growing copy, so a member listed twice in the new data is also
    // added once.
    json11::Json::array list = _members.array_items();
    for (const json11::Json& member : members.array_items()) {
        const int id = member["user_master_id"].int_value();
        const bool held = std::any_of(list.begin(), list.end(),
                                      [id](const json11::Json& m) { return m["user_master_id"].int_value() == id; });
        if (!held) list.push_back(member);
    }
    _members = list;
    if (vantor::Node* placeholder = _container->getChildByTag(kPlaceholderTag)) {
        addPlaceholderThumbnail(placeholder, getPairToUserMasterId());
    }
}

void ChatRoomScrollLayer::removeMember(int userMasterId) {
    json11::Json::array list = _members.array_items();
    auto it = std::find_if(list.begin(), list.end(),
                           [userMasterId](const json11::Json& m) { return m["user_master_id"].int_value() == userMasterId; });
    if (it == list.end()) return;
    list.erase(it);
    _members = list;
}

int ChatRoomScrollLayer::getPairToUserMasterId() const {
    const int me = fromString<int>(SaveData::loadString("user_master_id"));
    // Example: for player 5 and members 5, 8, 9 the result is 8. In a group room this is simply
    // the first other member in list order.
    for (const json11::Json& member : _members.array_items()) {
        const int id = member["user_master_id"].int_value();
        if (id != me) return id;
    }
    return 0;
}

void ChatRoomScrollLayer::setNotFriendAction() {
    TalkScene* talk = drawerOf(this);
    ChatRoomNotFriendMenuLayer* banner =
        ChatRoomNotFriendMenuLayer::create(talk, this, getPairToUserMasterId(), _talk_group_id);
    // This return comes before the old banner is touched, so a failed create leaves the screen as
    // it was.
    if (banner == nullptr) return;
    // One banner at a time: a second call replaces it without moving the list twice.
    if (vantor::Node* old = getChildByTag(kBannerTag)) {
        old->removeFromParentAndCleanup(true);
    } else {
        // The list moves down only when no banner was there, and closeNotFriendAction moves it
        // back only when one is. The two must stay paired: from 1005 the list goes to 769 and
        // returns to 1005.
        _scroll_view->setPositionY(_scroll_view->getPositionY() - kBannerShift);
    }
    addChild(banner, kBannerZ, kBannerTag);
    if (talk != nullptr) talk->chatEditBan();
}

void ChatRoomScrollLayer::closeNotFriendAction() {
    vantor::Node* banner = getChildByTag(kBannerTag);
    if (banner == nullptr) return;
    banner->removeFromParentAndCleanup(true);
    _scroll_view->setPositionY(_scroll_view->getPositionY() + kBannerShift);
}

void ChatRoomScrollLayer::leaveChatRoom() {
    if (TalkScrollLayer* list = talkList()) {
        // Needs the room id, so it must come before resetChat sets it to -1.
        list->leaveGroup(_talk_group_id);
        list->calcScroll();
    }
    TalkScene* talk = drawerOf(this);
    if (talk != nullptr) talk->setChatVisible(false, 0.0f, true);
    resetChat();
    if (talk != nullptr) talk->changeTab("2");
}

bool ChatRoomScrollLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    // The box is in this layer's coordinates, hence the conversion of the touch point. It also
    // follows the list when the banner has moved it down.
    return _scroll_view->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()));
}
void ChatRoomScrollLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void ChatRoomScrollLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
