// A plain popup announcing a cleared town event's reward: the 620x600 frame
// ("init/Common/popup_620_600.png", z 2, at (360, 640)) with the reward picture in its
// middle, the heading "イベントクリア報酬GET!!" above it, the reward name followed by
// "を手に入れました" on one line below it and an OK button at the frame's foot. There is
// no dim. The frame stays at scale 0 until startAction grows it in 0.1 s.
//
//   auto* popup = EventRewardPopupLayer::create();
//   popup->setPopup(image, name, onOk);
//   parent->addChild(popup, z);
//   popup->startAction();
//
// From onEnter on the popup swallows every touch, even while the frame is still at scale
// 0. OK fades the popup node for 0.15 s (its children keep their opacity), runs onOk
// (may be empty) and removes the popup; onOk runs once.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Sprite;
}

class EventRewardPopupLayer : public vantor::Layer {
public:
    static constexpr const char* kFramePicture = "init/Common/popup_620_600.png";
    static constexpr const char* kHeading = "イベントクリア報酬GET!!";
    static constexpr const char* kSentenceTail = "を手に入れました";

    VANTOR_CREATE_FUNC(EventRewardPopupLayer)
    ~EventRewardPopupLayer() override;
    void onEnter() override;
    bool init() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;

    void initEventListener();
    /// Builds the popup closed (the frame at scale 0).
    void setPopup(const std::string& imagePath, const std::string& rewardName, const std::function<void()>& onOk);
    /// Grows the frame to full size in 0.1 s.
    void startAction();

    vantor::Sprite* getFrame() const { return _frame; }
    vantor::Label* getHeadingLabel() const { return _heading_label; }
    vantor::Label* getSentenceLabel() const { return _sentence_label; }

protected:
    EventRewardPopupLayer() = default;

private:
    void close(const std::function<void()>& onOk);

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _frame = nullptr;  // child; carries all content
    vantor::Label* _heading_label = nullptr;
    vantor::Label* _sentence_label = nullptr;
    bool _closing = false;
};
