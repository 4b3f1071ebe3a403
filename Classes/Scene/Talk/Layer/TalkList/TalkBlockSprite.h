// One row of the talk list (TalkScrollLayer): a 720 x 124 white row with the room's avatar
// thumbnail, its display name, the last message on one line, the date of the last message
// and the unread badge (talk_no - the read mark "readed_no_" + id, shown from 1). A
// sideways swipe slides the content (tag 2, z 2) open and uncovers the leave button (tag 1,
// z 1) at the right edge; the button takes touches only while the row is open and acts
// when a touch begins on it: a yes/no popup on "TownScene" (z 21), and on yes the room
// leaves the list and "leave_talk_group" ["<id>"] goes out on the room socket. When the
// room socket cannot send it, the row stays and the socket error shows instead.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "Scene/Talk/Layer/Friend/FriendBlockBase.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class Ref;
class ScrollView;
class Sprite;
class Button;
}

class TalkBlockSprite : public FriendBlockBase {
public:
    static constexpr float kWidth = 720.f;
    static constexpr float kHeight = 124.f;
    static constexpr int kLastLineLength = 21;
    static constexpr int kPopupZ = 21;

    VANTOR_CREATE_FUNC(TalkBlockSprite)
    bool init() override;

    /// Builds the row from a room object; onTap runs on a tap of the row, view tells taps
    /// from drags.
    void setBlock(const json11::Json& room, std::function<void(vantor::Ref*)> onTap, vantor::ScrollView* view);
    /// The texts and the badge again from the members.
    void updateBlock();
    /// Copies the listed values of room in (all but is_pair and pair_user_name) and runs
    /// updateBlock when one of them, or today (localNow, "%Y/%m/%d %H:%M:%S"), differs from
    /// what the row shows: the texts depend on nothing else, and the read mark's one writer,
    /// the open room, runs updateBlock itself. Keeps a long list's layout cheap.
    void updateFrom(const json11::Json& room, const std::string& localNow);

    /// The one-line form of a room's newest message.
    static std::string lastLine(const std::string& talkType, const std::string& comment);
    /// The date label's text: the message date rule, a date of this year without its time.
    static std::string dateCasting(const std::string& date);

    // The room's values; the talk list copies new ones in before updateBlock.
    int talk_group_id = 0;
    std::string name;
    std::string is_pair;
    int number = 0;
    int talk_no = 0;
    std::string talk_type;
    std::string comment;
    std::string last_talk_date;
    int leader_user_master_id = 0;
    int sub_user_master_id = 0;
    std::string pair_user_name;

    vantor::Label* getNameLabel() const { return _name_label; }
    vantor::Label* getCommentLabel() const { return _comment_label; }
    vantor::Label* getDateLabel() const { return _date_label; }
    vantor::Sprite* getUnreadBadge() const { return _unread_badge; }
    vantor::Label* getUnreadLabel() const { return _unread_label; }
    vantor::Sprite* getThumbnail() const { return _thumbnail; }
    vantor::Button* getLeaveButton() const { return _leave_button; }
    vantor::Node* getContent() const { return _content; }
    /// The user whose thumbnail the row shows.
    int thumbnailUser() const;

protected:
    TalkBlockSprite() = default;

private:
    void onLeaveTouched();
    void showTexts(const std::string& localNow);

    // What the texts were last made from: the comment as the room gave it, and the day.
    std::string _source_comment;
    std::string _shown_day;

    vantor::Label* _name_label = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Label* _date_label = nullptr;
    vantor::Sprite* _unread_badge = nullptr;
    vantor::Label* _unread_label = nullptr;
    vantor::Sprite* _thumbnail = nullptr;
    vantor::Button* _leave_button = nullptr;
};
