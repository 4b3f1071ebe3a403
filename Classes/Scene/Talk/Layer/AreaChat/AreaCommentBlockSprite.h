// One message row of the area chat (AreaChatScrollLayer): the room row with the area's
// differences. Its id is the message's "area_talk_id" (it has no talk number), its name and
// date labels are size 24, it lays out and binds its menus to the list named
// "AreaChatScrollLayer", and a tapped picture or movie opens the area's media viewer. A
// row of a blocked sender is built in full (its media still load) and carries the blocked
// flag, by which the list keeps it hidden and out of the layout.
//
// Main thread only.
#pragma once

#include "Scene/Talk/Layer/ChatRoom/CommentBlockSprite.h"

class AreaCommentBlockSprite : public CommentBlockSprite {
public:
    VANTOR_CREATE_FUNC(AreaCommentBlockSprite)
    bool init() override;

    void setIsNg(bool isNg) { _is_ng = isNg; }
    bool getIsNg() const { return _is_ng; }
    /// The message id, "0" before setComment.
    const std::string& getAreaTalkId() const { return _talk_id; }

protected:
    AreaCommentBlockSprite() = default;

    const char* idKey() const override { return "area_talk_id"; }
    const char* listName() const override { return "AreaChatScrollLayer"; }
    int labelFontSize() const override { return 24; }
    vantor::Node* createMediaViewer() override;
    void relayoutList() override;

private:
    bool _is_ng = false;
};
