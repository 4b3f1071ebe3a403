// The menu of the open room (node name "ChatRoomMenuLayer"; page-container child, z 1201,
// tag 1, hidden until a room opens), toggled by the arrow on the room's header. Two panels
// slide down from under the header inside a clipping holder (a vertical scroll view
// anchored top-left at (0, 992), 1280 high), 0.14 s ease-sine-out each:
//   panel 1 (z 2 in the holder): report (tag 6), block (7), leave (3), group edit (4),
//     invite (5), acting when a touch begins on them; 3 to 5 take touches only from the end
//     of the opening slide to the end of the closing one. The shade under it fades in and
//     out with it, and a tap on the shade closes the open panel (panel 2 only while its
//     name box is empty).
//   panel 2 (z 1 in panel 1): the group-name box and the save button (z 5, tag 8 on this
//     layer); while it is open the header's menu button is hidden.
// Requests, all to the room socket unless said:
//   report (one-to-one rooms)  "user/user_ban_report.php" (resent after a failure);
//                              "result" "success" shows "このユーザを通報しました"
//   block (any room)           "register_ng" {"to_user_master_id": n}
//   leave                      "leave_talk_group" ["<id>"]; only a sent leave takes the room
//                              off the list and shows "グループから退出しました"
//   save                       "name_update_talk_group" {"name", "talk_group_id": "<id>",
//                              "user_master_id": "<own id>"} after the name check
//   invite                     opens InviteTalkGroupLayer over the pages (z 2000) when the
//                              other side follows the player
// Popups go on "TownScene" (z 21). A tap inside the name box opens the keyboard and the
// keyboard-closing layer (z 6, tag 9). close() puts everything back at once.
//
// Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "ui/EditBox.h"

class TalkScene;
namespace vantor {
class EventListenerTouchOneByOne;
class ScrollView;
class Sprite;
class Button;
}

class ChatRoomMenuLayer : public vantor::Layer, public vantor::EditBoxDelegate {
public:
    static constexpr int kLeaveTag = 3;
    static constexpr int kGroupEditTag = 4;
    static constexpr int kInviteTag = 5;
    static constexpr int kReportTag = 6;
    static constexpr int kBlockTag = 7;
    static constexpr int kSaveTag = 8;
    static constexpr int kKeyboardCloseTag = 9;
    static constexpr float kSlideTime = 0.14f;
    static constexpr const char* kReportPath = "user/user_ban_report.php";

    static ChatRoomMenuLayer* create(TalkScene* talk);

    virtual bool getIsOpen1() const { return _is_open1; }
    virtual void setIsOpen1(bool open) { _is_open1 = open; }
    virtual bool getIsOpen2() const { return _is_open2; }
    virtual void setIsOpen2(bool open) { _is_open2 = open; }
    virtual int getTalkGroupId() const { return _talk_group_id; }
    virtual void setTalkGroupId(int talkGroupId) { _talk_group_id = talkGroupId; }
    virtual bool getIsPair() const { return _is_pair; }
    virtual void setIsPair(bool pair) { _is_pair = pair; }
    virtual bool init(TalkScene* talk);

    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;
    void editBoxEditingDidEnd(vantor::EditBox* editBox) override;
    void editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* editBox) override;

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    /// Opens panel 1 when it is closed, closes it when open (ignored while it slides).
    void changeAction1();
    /// The same for panel 2.
    void changeAction2();
    /// Puts both panels, the shade, the name box and the header's button back at once.
    void close();
    /// The report request for the room's other member.
    void userBanReport();
    /// Its reply: the done popup for "result" "success", nothing otherwise.
    void userBanReportCallback(const std::string& text);
    /// Replaces the keyboard-closing layer (tag 9): a touch that begins outside the name
    /// frame closes the keyboard when it ends.
    void recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow);

    // --- State (tests) ---
    bool isMoving1() const { return _moving1; }
    bool isMoving2() const { return _moving2; }
    vantor::Sprite* getPanel1() const { return _panel1; }
    vantor::Sprite* getPanel2() const { return _panel2; }
    vantor::Sprite* getShade() const { return _shade; }
    vantor::Sprite* getNameFrame() const { return _name_frame; }
    vantor::EditBox* getEditBox() const { return _edit_box; }
    vantor::ScrollView* getHolder() const { return _holder; }
    vantor::EventListenerTouchOneByOne* getTouchListener() const { return _touch_listener; }
    /// A button of panel 1 by tag (3 to 7), or the save button (8).
    vantor::Button* getButton(int tag) const;

protected:
    ChatRoomMenuLayer() = default;

private:
    void base1Setup();
    void base2Setup();
    void changeAction1(bool open, const vantor::Vec2& target);
    void changeAction2(bool open, const vantor::Vec2& target);
    void onButton(int tag);
    void report();
    void block();
    void leave();
    void groupEdit();
    void invite();
    void save();
    void showOk(const std::string& text);
    void confirm(const std::string& text, const std::string& action, const std::function<void()>& onYes);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    TalkScene* _talk = nullptr;  // not owned: the drawer holds this layer
    vantor::EditBox* _edit_box = nullptr;
    vantor::ScrollView* _holder = nullptr;
    vantor::Sprite* _shade = nullptr;
    vantor::Sprite* _panel1 = nullptr;
    vantor::Sprite* _panel2 = nullptr;
    vantor::Sprite* _name_frame = nullptr;
    vantor::Vec2 _open1, _closed1, _open2, _closed2;
    bool _is_open1 = false;
    bool _is_open2 = false;
    int _talk_group_id = -1;
    bool _is_pair = false;
    bool _moving1 = false;
    bool _moving2 = false;
};
