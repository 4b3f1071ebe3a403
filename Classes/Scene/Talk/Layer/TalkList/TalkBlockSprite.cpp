/*
 * Shows one room in the talk list and offers to leave it. setBlock builds the nodes once and fills
 * the fields from the room object; after that updateFrom takes newer room data and redraws through
 * showTexts only if something visible changed. The visible parts sit in a content node above the
 * leave button, so shifting that node uncovers the button. The comment field changes its meaning
 * on the way: it arrives as raw text and holds the shown line after showTexts, while
 * _source_comment keeps the raw text for comparison.
 */
#include "Scene/Talk/Layer/TalkList/TalkBlockSprite.h"

#include "2d/Label.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/ScrollAbleMenu.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "Scene/Talk/Layer/TalkList/TalkScrollLayer.h"
#include "Scene/Talk/Layer/TalkListParts.h"
#include "Scene/Talk/Layer/TalkPopups.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/EditBoxUtil.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "net/TalkSocket.h"
#include "ui/Button.h"

namespace {

constexpr const char* kRowImage = "init/Talk/bk_chat_white124.png";
constexpr const char* kThumbnailImage = "init/Talk/bk_thum_chara_alpha.png";
constexpr const char* kBadgeImage = "init/Talk/bk_unread.png";
constexpr const char* kLeaveImage = "init/Talk/new_talk/button/bt_green_leaving.png";

// The search resumes behind the inserted text, so a replacement that contains from is not replaced
// again. from must not be empty: an empty string matches everywhere and the loop would never end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

} // namespace

bool TalkBlockSprite::init() { return Node::init(); }

std::string TalkBlockSprite::lastLine(const std::string& talkType, const std::string& text) {
    // For these three types the text is ignored and a fixed sentence stands in for it.
    if (talkType == "stamp") return "スタンプが送信されました";
    if (talkType == "picture") return "画像が送信されました";
    if (talkType == "movie") return "動画が送信されました";
    // Both the two characters "¥n" and a real line break become one space, so "a¥nb" reads "a b".
    // This comes before the length check so that the limit applies to the line as shown; the cut
    // adds no "…".
    std::string line = replaceAll(text, "¥n", " ");
    line = replaceAll(line, "\n", " ");
    if (EditBoxUtil::isOverUtfLength(line, kLastLineLength)) line = EditBoxUtil::overSubstring(line, kLastLineLength);
    return line;
}

std::string TalkBlockSprite::dateCasting(const std::string& date) {
    return MessageRule::dateText(date, MessageRule::DateVariant::DateOnly);
}

void TalkBlockSprite::setBlock(const json11::Json& room, std::function<void(vantor::Ref*)> onTap, vantor::ScrollView* view) {
    // Everything that moves goes into this node at z 2; the back picture (z 0) and the leave
    // button (z 1) belong to the row itself and stay in place.
    _content = vantor::Node::create();
    addChild(_content, 2, kContentTag);

    if (vantor::Sprite* background = vantor::Sprite::create(kRowImage)) {
        background->setPosition(vantor::Vec2(background->getContentSize().width / 2, background->getContentSize().height / 2));
        addChild(background, 0);
    }
    vantor::Size tapSize(kWidth, kHeight);
    // Calling an empty std::function throws, so a row without a tap action needs the check. The
    // item reuses the back picture, which lets the closed content cover the leave button.
    if (auto* item = vantor::MenuItemImage::create(kRowImage, kRowImage, [onTap](vantor::Ref* sender) {
            if (onTap) onTap(sender);
        })) {
        tapSize = item->getContentSize();
        item->setPosition(vantor::Vec2(tapSize.width / 2, tapSize.height / 2));
        ScrollAbleMenu* menu = ScrollAbleMenu::create(item, nullptr);
        menu->setScrollView(view, [] {}, nullptr);
        _content->addChild(menu, 2);
    }
    setContentSize(vantor::Size(kWidth, kHeight));

    // The labels, updateBlock and thumbnailUser below all read these fields, so the copy has to
    // come first.
    talk_parts::copyRoomFields(*this, room);
    pair_user_name = room["pair_user_name"].string_value();

    _thumbnail = vantor::Sprite::create(kThumbnailImage);
    // An empty sprite stands in for a missing picture, so the calls below and the thumbnail
    // request have a node to work on.
    if (_thumbnail == nullptr) _thumbnail = vantor::Sprite::create();
    _thumbnail->setPosition(vantor::Vec2(65, tapSize.height / 2));
    _content->addChild(_thumbnail, 300);

    _name_label = talk_parts::label(name, 30, vantor::Color4B(43, 43, 43, 255));
    _name_label->setDimensions(336, 0);
    _name_label->setAnchorPoint(vantor::Vec2(0, 0));
    _name_label->setPosition(vantor::Vec2(130, 57));
    _content->addChild(_name_label, 200);
    _comment_label = talk_parts::label(comment, 27, vantor::Color4B(132, 140, 152, 255));
    _comment_label->setAnchorPoint(vantor::Vec2(0, 1));
    _comment_label->setPosition(vantor::Vec2(130, 57));
    _content->addChild(_comment_label, 200);
    _date_label = talk_parts::label(dateCasting(last_talk_date), 25, vantor::Color4B(184, 189, 199, 255));
    _date_label->setAnchorPoint(vantor::Vec2(1, 0.5f));
    _date_label->setPosition(vantor::Vec2(685, 105));
    _content->addChild(_date_label, 200);

    _unread_badge = vantor::Sprite::create(kBadgeImage);
    if (_unread_badge == nullptr) _unread_badge = vantor::Sprite::create();
    _unread_badge->setPosition(vantor::Vec2(657, 52));
    _content->addChild(_unread_badge, 300);
    _unread_label = talk_parts::label("", 27.3f, vantor::Color4B::WHITE);
    _unread_label->setPosition(vantor::Vec2(657, 40));
    _content->addChild(_unread_label, 400);
    // The labels were made with raw texts and an empty count; this puts in the display name, the
    // shortened line and the unread state.
    updateBlock();

    _leave_button = vantor::Button::create(kLeaveImage);
    // Touch starts disabled because the content covers the button while the row is closed.
    _leave_button->setTouchEnabled(false);
    _leave_button->setAnchorPoint(vantor::Vec2(1, 0));
    _leave_button->setPosition(vantor::Vec2(kWidth, 0));
    _leave_button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type == vantor::Widget::TouchEventType::BEGAN) onLeaveTouched();
    });
    addChild(_leave_button, 1, kButtonTag);

    _close_position = _content->getPosition();
    // Opening moves the content left by exactly the button's width: with a button 150 wide, x 0
    // becomes -150.
    _open_position = vantor::Vec2(_close_position.x - _leave_button->getContentSize().width, _close_position.y);

    TalkScene::getThumbnailRequest(_thumbnail, thumbnailUser());
}

int TalkBlockSprite::thumbnailUser() const {
    // Picks the other person in a one-to-one room. For player 7, leader 7 with sub 9 gives 9, and
    // leader 9 with sub 7 gives 9 as well. Groups, and pairs whose sub id is 0, show the leader.
    if (is_pair == "Y" && sub_user_master_id != 0 && leader_user_master_id == fromString<int>(SaveData::loadString("user_master_id"))) {
        return sub_user_master_id;
    }
    return leader_user_master_id;
}

void TalkBlockSprite::updateBlock() { showTexts(MessageRule::localNowText()); }

void TalkBlockSprite::showTexts(const std::string& localNow) {
    // On entry comment must hold the raw text: it is saved here for updateFrom and then
    // overwritten with the shown line.
    _source_comment = comment;
    // The first 10 characters stand for the day. Once they differ, updateFrom redraws even an
    // unchanged room, because the date text is worked out relative to localNow.
    _shown_day = localNow.substr(0, 10);
    const std::string display = is_pair == "Y" ? pair_user_name : name + "(" + toString(number) + ")";
    comment = lastLine(talk_type, comment);
    if (_name_label != nullptr) _name_label->setString(display);
    if (_comment_label != nullptr) _comment_label->setString(comment);
    if (_date_label != nullptr) {
        _date_label->setString(MessageRule::dateText(last_talk_date, MessageRule::DateVariant::DateOnly, localNow));
    }
    // The saved read mark is subtracted from the room's latest number: 12 against 9 shows 3. Zero
    // or a negative result hides both the badge and the count.
    const int unread = talk_no - SaveData::loadInt(MessageRule::readMarkKey(talk_group_id).c_str());
    if (_unread_label != nullptr) {
        _unread_label->setString(toString(unread));
        _unread_label->setVisible(unread >= 1);
    }
    if (_unread_badge != nullptr) _unread_badge->setVisible(unread >= 1);
}

void TalkBlockSprite::updateFrom(const json11::Json& room, const std::string& localNow) {
    const std::string newName = room["name"].string_value();
    const int newNumber = room["number"].int_value();
    const int newTalkNo = room["talk_no"].int_value();
    const std::string newType = room["talk_type"].string_value();
    const std::string newComment = room["comment"].string_value();
    const std::string newDate = room["last_talk_date"].string_value();
    const int newLeader = room["leader_user_master_id"].int_value();
    const int newSub = room["sub_user_master_id"].int_value();
    // Has to be worked out before the fields are overwritten below. The new comment is compared
    // with _source_comment because comment already holds the shown line, which for a stamp would
    // never match the raw text.
    const bool same = newName == name && newNumber == number && newTalkNo == talk_no && newType == talk_type &&
                      newComment == _source_comment && newDate == last_talk_date && newLeader == leader_user_master_id &&
                      newSub == sub_user_master_id && localNow.compare(0, 10, _shown_day) == 0;
    name = newName;
    number = newNumber;
    talk_no = newTalkNo;
    talk_type = newType;
    last_talk_date = newDate;
    leader_user_master_id = newLeader;
    sub_user_master_id = newSub;
    if (same) return;
    // Assigned only when a redraw follows; otherwise the raw text would replace the shown line in
    // the field.
    comment = newComment;
    showTexts(localNow);
}

void TalkBlockSprite::onLeaveTouched() {
    // The popup outlives this row (yes removes it), so the action keeps only copies.
    const int id = talk_group_id;
    // A single room is sent in the same form as the editor's list: id 12 becomes ["12"].
    const std::string payload = json11::Json(json11::Json::array{toString(id)}).dump();
    vantor::Node* town = Utility::searchNodeByName(this, "TownScene");
    // The popup needs this scene as its parent; without it nothing is asked and nothing is sent.
    if (town == nullptr) return;
    talk_popups::confirm(town, "選択したチャットから退出します\nよろしいですか？", "退出", [town, id, payload] {
        // Only a leave the server hears about takes the room off the list: a dropped one
        // would come back with the next list.
        if (!TalkSocket::emit("leave_talk_group", payload)) {
            talk_popups::showOk(town, TalkSocket::kErrorMessage, kPopupZ);
            return;
        }
        // The search starts from the town scene, not from this row, which may already be gone when
        // the player answers.
        if (auto* list = dynamic_cast<TalkScrollLayer*>(Utility::searchNodeByName(town, "TalkScrollLayer"))) {
            list->leaveGroup(id);
            list->calcScroll();
        }
        // Uses only the captured scene, since leaveGroup may have removed the row by now.
        talk_popups::showOk(town, "グループから退出しました", kPopupZ);
    }, kPopupZ);
}
