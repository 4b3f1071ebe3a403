// One row of the notification list: "init/Notification/bk_720_120.png" as a button that
// shows no press (zoom 0) and lets its touches pass, so a drag that starts on a row still
// scrolls the list. When it enters a scene it adds, at z 1, the sender's avatar thumbnail
// (from "init/Talk/bk_thum_chara.png" at (60, 60), filled by TalkScene::getThumbnailRequest),
// the notice text (27 pt, black, top-left at (120, 105), at most 580 wide) and the date
// text (24 pt, grey, top-left at (120, 33)).
//
// The row only keeps the notice's values; what a tap does is the list's business
// (NotificationListScrollLayer), which installs the button's touch callback.
//
// Main thread only.
#pragma once

#include <string>

#include "ui/Button.h"

namespace vantor {
class Label;
class Sprite;
}

class NotificationListSprite : public vantor::Button {
public:
    static constexpr const char* kBackPicture = "init/Notification/bk_720_120.png";
    static constexpr const char* kThumbnailPicture = "init/Talk/bk_thum_chara.png";

    /// A new autoreleased row; null when init fails (a missing picture gives an empty row).
    static NotificationListSprite* create(int notificationListId, int fromUserMasterId, std::string comment,
                                          std::string dateText, int id1, int id2, int id3, std::string text1,
                                          std::string text2, std::string text3);
    virtual bool init(int notificationListId, int fromUserMasterId, std::string comment, std::string dateText, int id1,
                      int id2, int id3, std::string text1, std::string text2, std::string text3);

    ~NotificationListSprite() override;
    void onEnter() override;

    /// Adds the thumbnail and the two labels and asks for the thumbnail (once per row).
    void setup();

    int getNotificationListId() const { return _notification_list_id; }
    int getFromUserMasterId() const { return _from_user_master_id; }
    const std::string& getComment() const { return _comment; }
    const std::string& getDateText() const { return _date_text; }
    int getId1() const { return _id1; }
    int getId2() const { return _id2; }
    int getId3() const { return _id3; }
    const std::string& getText1() const { return _text1; }
    const std::string& getText2() const { return _text2; }
    const std::string& getText3() const { return _text3; }
    vantor::Sprite* getThumbnail() const { return _thumbnail; }
    vantor::Label* getCommentLabel() const { return _comment_label; }
    vantor::Label* getDateLabel() const { return _date_label; }

protected:
    NotificationListSprite() = default;

private:
    int _notification_list_id = 0;
    int _from_user_master_id = 0;
    std::string _comment;
    std::string _date_text;
    int _id1 = 0;
    int _id2 = 0;
    int _id3 = 0;
    std::string _text1;
    std::string _text2;
    std::string _text3;
    // Children of the row, made by setup.
    vantor::Sprite* _thumbnail = nullptr;
    vantor::Label* _comment_label = nullptr;
    vantor::Label* _date_label = nullptr;
};
