// The staying yes/no popup (device transfer: "このユーザーデータは破棄されますが、\nよろしいですか？").
// Yes runs the caller's Yes action and leaves the popup open, every time it is tapped;
// No shrinks the frame, runs the No action at once and removes the popup 0.2 s later.
// No shade: the screen below stays undimmed, but every touch is swallowed. The popup is
// built when it enters the scene and grows to the screen's visible ratio. No sounds.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Sprite;
}

class PopupStayButtonLayer : public vantor::Layer {
public:
    static PopupStayButtonLayer* create(const std::function<void()>& onYes, const std::function<void()>& onNo,
                                        const std::string& message);
    virtual bool init(const std::function<void()>& onYes, const std::function<void()>& onNo,
                      const std::string& message);

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    /// The frame "init/Common/popup_620_400.png" at scale 0, tag 0.
    void createBg();
    /// Yes (left) and No, 30 x ratio points apart, 20 points above the frame's lower edge.
    void createButton();
    void showMessage();
    /// Every child grows to the ratio in 0.1 s.
    void popupAction();
    /// The frame shrinks in 0.1 s; the popup leaves its parent 0.2 s later.
    void deleteAction();

    float getRatio() const { return _ratio; }
    vantor::Sprite* getFrame() const { return _frame; }

protected:
    PopupStayButtonLayer() = default;

private:
    using vantor::Layer::init;
    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    std::string _message;
    vantor::Sprite* _frame = nullptr;
    std::function<void()> _on_yes;
    std::function<void()> _on_no;
    float _ratio = 0.f;
};
