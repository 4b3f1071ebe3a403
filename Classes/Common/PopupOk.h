// The OK popup: a message with one OK button over a shade. The OK button, or a tap
// outside the frame once the frame has grown, closes it: the button sound plays, the
// popup layer fades for 0.15 s (its children stay visible: the layer does not cascade
// its opacity), the callback runs, and the popup leaves its parent. The callback runs
// once per popup: the removal ends any second close that started meanwhile.
//
//   auto* popup = PopupOk::create();
//   popup->setPopup(reply["error_message"].string_value(), [] { ... }, false);
//   addChild(popup, 100000);
//
// The popup swallows every touch while it is in the scene; its own button, above it in
// the scene graph, gets its touches first. A tap on the frame off the button does
// nothing. The caller adds the popup where it wants it; it never adds itself.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class PopupOk : public vantor::Layer {
public:
    /// The frame picture; each is named after its size in design points.
    enum PopupSize : int {
        SIZE_620_200 = 0,
        SIZE_620_300 = 1,  ///< the default
        SIZE_620_400 = 2,
        SIZE_620_500 = 3,
        SIZE_620_600 = 4,
        SIZE_620_700 = 5,
        SIZE_620_800 = 6,
        SIZE_620_900 = 7,
        SIZE_720_650 = 8,
        SIZE_720_750 = 9,
    };
    /// The picture of a size; a value outside 0 to 9 takes the default frame.
    static std::string framePicture(int size);

    VANTOR_CREATE_FUNC(PopupOk)
    bool init() override;

    /// setPopup(text, callback, SIZE_620_300, displayFlag).
    void setPopup(const std::string& text, const std::function<void()>& callback, bool displayFlag);
    /// Builds and opens the popup. callback may be empty. With displayFlag the popup is
    /// centred on the screen also when it is wider than the design.
    void setPopup(const std::string& text, const std::function<void()>& callback, int size, bool displayFlag);

    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;

    vantor::Sprite* getFrame() const { return _frame; }
    bool isTouchLocked() const { return _touch_lock; }

protected:
    PopupOk() = default;

private:
    void close(const std::function<void()>& callback);

    vantor::Sprite* _frame = nullptr;
    std::function<void()> _callback;
    bool _touch_lock = false;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
};
