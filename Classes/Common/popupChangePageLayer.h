// The self-closing notice (device transfer shows the server's "message" in it): it
// closes 3 s after it enters the scene, or on the next frame after any tap, with the
// frame shrinking for 0.1 s and the popup leaving its parent 0.2 s after the close
// began. The page name it is given is kept and plays no part; after the close only a
// notice goes to the debug log.
#pragma once

#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class popupChangePageLayer : public vantor::Layer {
public:
    /// 2: "init/Common/popup_620_400.png", 3: "init/Common/popup_620_500.png", any
    /// other value: "init/Common/popup_620_300.png".
    enum PopupSize : int32_t { SIZE_620_300 = 1, SIZE_620_400 = 2, SIZE_620_500 = 3 };

    static popupChangePageLayer* create(const std::string& message, const std::string& page, PopupSize size);
    virtual bool init(const std::string& message, const std::string& page, PopupSize size);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    /// The wide shade, the frame (tag 2500) and the message in a font size that fits.
    void setupImage();
    void closeAndchangePage(float dt);

    vantor::Sprite* getFrame() const { return _frame; }

protected:
    popupChangePageLayer() = default;

private:
    using vantor::Layer::init;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::string _message;
    std::string _page;
    vantor::Sprite* _frame = nullptr;
    PopupSize _size = SIZE_620_300;
};
