// The editor of the player's own profile comment, opened by the profile popup (z 5, tag 5).
//
// Children (z / tag): 0/0 shade, 1/1 frame "init/Common/popup_620_600.png" (grows from 0 in
// 0.1 s), 2/2 header "プロフィール変更" (wood, return closes), 3/3 message popups, 4/4 the
// tap-blocking layer while a request is out, 5/5 the keyboard-close layer while typing.
// In the frame: the title image (0/0), "70文字以内" (1/1), save (3/2), cancel (4/3) and,
// once the comment has come, the edit box (5/4, 532 x 260, at most 70 characters).
//
// Requests (bodies start with "&"; replies carry the bool "error" and a "message"):
//   "user/get_comment.php?"     when the frame has grown: "&user_master_id=<id>"
//   "user/update_comment.php?"  on save, once checkEditBox(text, "コメント", 70) accepts
//                               the text: "&user_master_id=<id>&comment=<percent-encoded>"
// A refused save keeps the editor with the text; a saved one shows the message, and OK runs
// onChanged and closes. Cancel, the header's return and a tap outside the frame close it,
// except while a request is out: the tap-blocking layer takes every touch then.
// Leaving the scene withdraws its requests.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "ui/EditBox.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class ProfileChangeLayer : public vantor::Layer, public vantor::EditBoxDelegate {
public:
    enum Tag : int { TAG_SHADE = 0, TAG_FRAME = 1, TAG_HEADER = 2, TAG_MESSAGE = 3, TAG_MODAL = 4, TAG_KEYBOARD_CLOSE = 5 };
    enum FrameTag : int { TAG_TITLE = 0, TAG_LIMIT = 1, TAG_SAVE = 2, TAG_CANCEL = 3, TAG_EDIT_BOX = 4 };
    static constexpr const char* kGetCommentPath = "user/get_comment.php?";
    static constexpr const char* kUpdateCommentPath = "user/update_comment.php?";
    static constexpr const char* kItemName = "コメント";
    static constexpr float kGrowSeconds = 0.1f;

    /// A new autoreleased editor; onChanged runs after a successful save. Null when init fails.
    static ProfileChangeLayer* create(std::function<void()> onChanged);

    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(std::function<void()> onChanged);
    void editBoxEditingDidBegin(vantor::EditBox* editBox) override;
    void editBoxEditingDidEnd(vantor::EditBox* editBox) override;
    void editBoxTextChanged(vantor::EditBox* editBox, const std::string& text) override;
    void editBoxReturn(vantor::EditBox* editBox) override;

    void setPopup();
    void getCommentRequest();
    void getCommentCallback(std::string text);
    void updateCommentRequest();
    void updateCommentCallback(std::string text);
    void createEditBoxProfile(std::string comment);
    vantor::EditBox* createEditBox(const std::string& background, int maxLength, vantor::EditBox::InputMode mode);
    void createModalLayer();
    void removeModalLayer();
    void recreateKeyboardCloseDetectLayer(vantor::EditBox* editBox, bool swallow);

    int getMaxLength() const { return _max_length; }
    vantor::Sprite* getFrame() const;
    vantor::EditBox* getEditBox() const;
    /// A form value: every byte but A-Z a-z 0-9 "-_.~" as %XX.
    static std::string encodeFormValue(const std::string& text);

protected:
    ProfileChangeLayer() = default;

private:
    std::function<void()> _on_changed;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    int _max_length = 70;
};
