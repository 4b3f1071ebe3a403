// The talk list editor over the talk drawer (node name "TalkGroupEdit"): every room of the
// talk list with a check box, newest "last_talk_date" first (rooms without a message last),
// under the title "チャットリスト編集" with a close button at (637, 1093). Its opener does what
// the drawer does for its other overlays: adds it to pageContainer (z 2000, (720, 75),
// anchor (0, 1)), appends it to scrollLayers and calls setScroll with the talk list's rooms.
//
// setScroll also puts the leave bar "TalkGroupEdit_node" (z 5000, anchor (0.5, 0), (1080, 0))
// into pageContainer, under page 2, which the drawer keeps at the screen's bottom edge. Its
// leave button sends, on the room socket, "leave_talk_group" with the checked rooms' ids as
// decimal text in list order (["12", "40"]); only once the event went out are the rooms
// dropped from the talk list (TalkScrollLayer::leaveGroup, one layout) and the editor
// closed. A dropped event keeps every row and shows "ソケット通信エラーにより接続に失敗しました";
// with nothing checked it asks for a check first. Popups go on the drawer's parent (z 21).
//
// A row (720 x 140): the frame "init/Talk/fr_700_130.png" that a tap checks or unchecks,
// the thumbnail (72, 70) of the leader, or of the other member of a one-to-one room, the
// display name (a one-to-one room's pair_user_name, else the name and "(number)"), the
// last line as the talk list shows it, the date (685, 105) and the check mark (670).
//
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Scene/Talk/Layer/DrawerPanelLayer.h"
#include "json/json11.hpp"

namespace vantor {
class Label;
class MenuItem;
class Sprite;
}

class TalkGroupEdit : public DrawerPanelLayer {
public:
    /// One room with its check box.
    class CheckBlockSprite : public vantor::Node {
    public:
        VANTOR_CREATE_FUNC(CheckBlockSprite)
        /// Builds the row from a room object of the talk list (a missing key reads as 0 or
        /// ""); onTap is the frame's callback.
        void setFriend(json11::Json room, std::function<void(vantor::Ref*)> onTap);
        /// Flips the check and its picture.
        void checkToggle();
        /// The user whose thumbnail the row shows.
        int thumbnailUser() const;

        vantor::Sprite* checkSprite = nullptr;
        bool checked = false;
        int talk_group_id = 0;
        std::string name;  // the display name once built
        std::string is_pair;
        int number = 0;
        int talk_no = 0;
        std::string talk_type;
        std::string comment;  // the shown last line once built
        std::string last_talk_date;
        int leader_user_master_id = 0;
        int sub_user_master_id = 0;

        vantor::MenuItem* getTapItem() const { return _tap_item; }
        vantor::Label* getNameLabel() const { return _name_label; }
        vantor::Label* getCommentLabel() const { return _comment_label; }
        vantor::Label* getDateLabel() const { return _date_label; }
        vantor::Sprite* getThumbnail() const { return _thumbnail; }

    protected:
        CheckBlockSprite() = default;
        ~CheckBlockSprite() override = default;

    private:
        static std::string dateCasting(std::string date);

        vantor::MenuItem* _tap_item = nullptr;
        vantor::Label* _name_label = nullptr;
        vantor::Label* _comment_label = nullptr;
        vantor::Label* _date_label = nullptr;
        vantor::Sprite* _thumbnail = nullptr;
    };

    static constexpr int kBarZ = 5000;
    static constexpr int kPopupZ = 21;
    static constexpr const char* kBarName = "TalkGroupEdit_node";
    static constexpr const char* kNothingChecked = "退出したいグループにチェックを入れてから\n退出ボタンを押してください";

    VANTOR_CREATE_FUNC(TalkGroupEdit)
    bool init() override;
    /// The leave bar, one row per room in the given order, the layout, then the drawer
    /// sizes the list.
    void setScroll(std::vector<json11::Json> rooms);
    /// Sorts the rows newest first and stacks them from the top of the list.
    void calcScroll();
    /// The leave button's action.
    void leave();
    // --- State (tests) ---
    vantor::MenuItem* getLeaveButton() const { return _leave_button; }
    /// The rows in display order after the last layout.
    std::vector<CheckBlockSprite*> getRows() const;

protected:
    TalkGroupEdit() = default;

private:
    vantor::MenuItem* _leave_button = nullptr;
};
