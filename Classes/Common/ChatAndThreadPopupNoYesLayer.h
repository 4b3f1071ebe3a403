// The yes/no popup of the chat, talk-group, friend and thread screens: the caller makes
// the two button faces (labels such as "キャンセル" in blue and "ブロックする" in red). A
// button plays the button sound, runs its callback and removes the popup at once; a tap
// outside the frame counts as No from the moment setPopup has run. The popup sound plays
// when the frame has grown.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}

class ChatAndThreadPopupNoYesLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(ChatAndThreadPopupNoYesLayer)
    bool init() override;

    /// noLabel and yesLabel become the button faces; both callbacks must be callables.
    void setPopup(const std::string& text, vantor::Label* noLabel, vantor::Label* yesLabel,
                  const std::function<void()>& onNo, const std::function<void()>& onYes);

    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    ChatAndThreadPopupNoYesLayer() = default;

private:
    vantor::Sprite* _frame = nullptr;
    std::function<void()> _callback;  // the No callback
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
