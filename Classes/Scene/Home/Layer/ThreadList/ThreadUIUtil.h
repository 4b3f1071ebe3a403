// The small controls the post block, the reply block and the thread detail share. Every
// factory hands back a new autoreleased node that the caller positions and adds; the
// callbacks are kept inside the controls they are given to.
//
//   createButton       an image button that fires on the touch end of a real tap: the
//                      finger moved less than kTapSlop (50) points since it went down.
//                      Began, moved and cancelled do nothing; no sound.
//   createMenuBalloon  "init/Thread/balloon.png", anchor (286 / width, 1), growing from 0
//                      to 1 in 0.1 s, with the remove button at (98, 69) and the edit
//                      button at (236, 69). Its own swallowing listener closes it at the
//                      first touch that begins anywhere else and lets that touch go on
//                      (it claims nothing); the listener removes itself in that step. A
//                      button closes the balloon, then runs the caller's callback.
//   createPopup        the yes/no popup with a red action face and a blue cancel face;
//                      cancel runs nothing of the caller's.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

namespace vantor {
class Button;
class Sprite;
}
class ChatAndThreadPopupNoYesLayer;

class ThreadUIUtil {
public:
    using Callback = std::function<void()>;

    static constexpr float kTapSlop = 50.f;
    static constexpr float kBalloonAnchorX = 286.f;
    static constexpr float kBalloonTime = 0.1f;
    static constexpr float kBalloonButtonY = 69.f;
    static constexpr float kRemoveButtonX = 98.f;
    static constexpr float kEditButtonX = 236.f;
    static constexpr int kPopupLabelSize = 28;

    /// A button showing image (no pressed or disabled picture) that runs callback on a tap.
    static vantor::Button* createButton(Callback callback, const std::string& image);
    /// The down arrow of own posts and replies.
    static vantor::Button* createButtonEdit(Callback callback);
    static vantor::Button* createRemoveButton(Callback callback);
    static vantor::Button* createEditButton(Callback callback);
    /// The balloon with the remove and edit buttons (null without its picture).
    static vantor::Sprite* createMenuBalloon(Callback onRemove, Callback onEdit);
    /// The yes/no popup: message, the red action face, the blue cancel face.
    static ChatAndThreadPopupNoYesLayer* createPopup(Callback callback, const std::string& message,
                                                     const std::string& actionText, const std::string& cancelText);
    /// "コメントを削除しますか？" with "削除する" and "キャンセル".
    static ChatAndThreadPopupNoYesLayer* createRemovePopup(Callback callback);
    /// "コメントを編集しますか？" with "編集する" and "キャンセル".
    static ChatAndThreadPopupNoYesLayer* createEditPopup(Callback callback);

private:
    ThreadUIUtil() = delete;
};
