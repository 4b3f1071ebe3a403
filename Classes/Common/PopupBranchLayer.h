// The two-button popup: a question with two picture buttons the caller chooses (the
// gacha screen: a close picture on the left, a help picture on the right). A finished
// tap on a button plays the button sound, runs its callback and removes the popup at
// once; a tap outside the frame closes it without a callback, also while the frame is
// still growing. The popup sound plays when the frame has grown.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class Button;
class EventListenerTouchOneByOne;
class Sprite;
}

class PopupBranchLayer : public vantor::Layer {
public:
    VANTOR_CREATE_FUNC(PopupBranchLayer)
    bool init() override;

    /// Builds and opens the popup; both callbacks must be callables. The pictures are
    /// local files, used for the buttons' normal look.
    void setPopup(const std::string& text, const std::string& leftImage, const std::string& rightImage,
                  const std::function<void()>& onLeft, const std::function<void()>& onRight);

    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    PopupBranchLayer() = default;

private:
    vantor::Sprite* _frame = nullptr;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
