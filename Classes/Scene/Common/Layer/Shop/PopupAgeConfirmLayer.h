// The age question asked before the coin store lists its products: three image buttons in
// the 620 x 800 frame, 20 and over (no cap), 16 to 19 and 15 and under (monthly caps), over
// a shade that blocks everything below.
//   frame (z 1, tag 1) at (360, 640), growing from scale 0 to 1 in 0.1 s
//   buttons (frame's z and tag 8, 9, 10) at (w/2, 430), (w/2, 275), (w/2, 120)
// A bracket is chosen when a finger goes down on its button: the button sound, a 0.15 s
// fade of the popup, the bracket's callback, and the popup leaves its parent. A touch that
// begins outside the frame closes at once when it ends, wherever it ends: onClose, no
// sound, no fade. A touch on the frame between the buttons does nothing. Nothing is
// stored; the store asks each time it opens (it adds the popup at z and tag 8).
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"

class PopupAgeConfirmLayer : public vantor::Layer {
public:
    using Callback = std::function<void()>;

    static constexpr int kFrameTag = 1;
    static constexpr int kOver20Tag = 8, kBetween16And19Tag = 9, kUnder15Tag = 10;

    static PopupAgeConfirmLayer* create();
    bool init() override;

    /// Builds the popup and starts its opening.
    void setPopup(Callback over20, Callback between16And19, Callback under15, Callback onClose);

    vantor::Node* getFrame() const { return getChildByTag(kFrameTag); }

protected:
    PopupAgeConfirmLayer() = default;

private:
    void choose(const Callback& callback);

    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> outsideListener;
    bool chosen = false;
};
