// The banner over an open one-to-one room whose other member is not the player's friend
// (node name "ChatRoomNotFriendMenuLayer"), added by the room (z 11, tag 0) and built when
// it enters. With another member: the frame "bk_chat_edit" at (360, 940) (z 1), the warning
// under it (tag 5, z 200) and three buttons on the frame's middle line, each acting when a
// touch begins on it (a drag off the button still counts):
//   x 150, tag 2  friend request  -> confirmation, then room socket
//                 "follow_request" {"gps_data": "", "user_master_id": "<id as text>"}
//   x 360, tag 3  block           -> confirmation, then room socket
//                 "register_ng" {"to_user_master_id": id}
//   x 570, tag 4  report          -> confirmation, then "user/user_ban_report.php"
//                 (resent after a failure); "result" "success" shows the done popup once,
//                 any other reply nothing
// Without another member (id 0) only the frame and "このチャットにはメンバーがいません".
// The confirmations and the done popup go on "TownScene" (z 21). Leaving the scene
// withdraws a pending report, so its reply is never handled. The banner does not close
// itself: the room removes it when the friend request or the block went through.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

class TalkScene;
class ChatRoomScrollLayer;
namespace vantor {
class Sprite;
}

class ChatRoomNotFriendMenuLayer : public vantor::Layer {
public:
    static constexpr int kFriendTag = 2;
    static constexpr int kBlockTag = 3;
    static constexpr int kReportTag = 4;
    static constexpr int kNoticeTag = 5;
    static constexpr const char* kReportPath = "user/user_ban_report.php";

    static ChatRoomNotFriendMenuLayer* create(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId,
                                              int talkGroupId);
    virtual int getTalkGroupId() const { return _talk_group_id; }
    virtual void setTalkGroupId(int id) { _talk_group_id = id; }
    virtual int getToUserMasterId() const { return _to_user_master_id; }
    virtual void setToUserMasterId(int id) { _to_user_master_id = id; }
    virtual bool init(TalkScene* talk, ChatRoomScrollLayer* room, int toUserMasterId, int talkGroupId);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;

    /// The report request for the other member of the room.
    void userBanReport();
    /// Its reply: the done popup for "result" "success", nothing otherwise.
    void userBanReportCallback(const std::string& body);

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    ChatRoomNotFriendMenuLayer() = default;

private:
    void baseSetup();
    void baseSetupNoUser();
    void confirm(const std::string& text, const std::string& action, const std::function<void()>& onAction);

    TalkScene* _talk = nullptr;           // not owned
    ChatRoomScrollLayer* _room = nullptr;  // not owned
    vantor::Sprite* _frame = nullptr;
    vantor::Vec2 _frame_position;
    int _talk_group_id = 0;
    int _to_user_master_id = 0;
};
