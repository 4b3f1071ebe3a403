// The yes/no popup: a question with a No and a Yes button side by side. A button plays
// the button sound, runs its callback and removes the popup at once; a tap outside the
// frame, once the frame has grown (0.1 s), counts as No. A tap on the frame off the
// buttons does nothing, and no touch reaches anything below the popup.
//
//   auto* popup = PopupNoYes::create();
//   popup->setPopup("削除しますか？", [] {}, [this] { remove(); });
//   addChild(popup, 100000);
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class PopupNoYes : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(PopupNoYes)
    bool init() override;

    /// Builds and opens the popup; both callbacks must be callables.
    void setPopup(const std::string& text, const std::function<void()>& onNo, const std::function<void()>& onYes);

    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    PopupNoYes() = default;

private:
    vantor::Sprite* _frame = nullptr;
    std::function<void()> _callback;  // the No callback
    bool _touch_lock = false;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
