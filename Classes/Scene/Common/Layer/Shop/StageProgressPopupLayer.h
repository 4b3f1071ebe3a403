// The first stage popup after a purchase: how far the spending carried the monthly stage.
// A gauge between the medal of the stage a step starts from and the one it leads to fills
// from "percent_before" to "percent_after" in 3 s; several steps (stage borders crossed)
// play one after another, the old medals shrinking away (0.5 s, ease back) while the new
// ones wait 0.5 s and grow in. The store adds it at z and tag 4 from the stage update's
// "stage_progress_popup_layer_data". In the 620 x 600 frame (tag 1):
//   title bar 0, description 1, band 2, progress line 3, OK 4, "now" 5, "next" 6, arrow 7,
//   gauge back 8, green left cap 9, bar 10, right cap 11, gauge front 12,
//   medal before (tag 100), medal after (tag 101).
// OK acts on a release less than 50 points from touch-down: a 0.15 s fade, onClose once,
// removal (which ends the steps wherever they are); a tap during the fade does nothing.
//
// Main thread only.
#pragma once

#include <functional>

#include "2d/Layer.h"
#include "json11.hpp"

class StageProgressPopupLayer : public vantor::Layer {
public:
    using CloseCallback = std::function<void()>;

    static constexpr int kFrameTag = 1;
    static constexpr int kOkTag = 4;
    static constexpr int kLeftCapTag = 9, kBarTag = 10, kRightCapTag = 11;
    static constexpr int kMedalBeforeTag = 100, kMedalAfterTag = 101;
    static constexpr float kStepSeconds = 3.f, kSwapSeconds = 0.5f;
    static constexpr float kBarX = 103.f, kGaugeY = 251.f;

    /// Null when init fails.
    static StageProgressPopupLayer* create(const json11::Json& data, CloseCallback onClose);
    virtual bool init(const json11::Json& data, CloseCallback onClose);

    void setup(const json11::Json& data);
    void createStaticNodes(const json11::Json& data);
    void scaduleAnimation(const json11::Json& data);
    void runAnimationSequential(const json11::Json& list, int index, const std::function<void()>& completion);
    static bool hasData(const json11::Json& list, int index);
    void runActionPopup();

    vantor::Node* getFrame() const { return getChildByTag(kFrameTag); }

protected:
    StageProgressPopupLayer() = default;

private:
    void close();

    CloseCallback _on_close;
    bool _closing = false;
};
