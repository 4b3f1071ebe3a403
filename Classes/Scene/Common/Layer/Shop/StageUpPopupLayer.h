// The second stage popup after a purchase: the spending reached a new stage. A headline,
// the new stage's medal and two message lines (the second one red then black) in the
// 620 x 600 frame (tag 1): OK 0, title bar 1, headline 2, medal 3, first line 4, strip 7.
// The store adds it at z and tag 5 from "stage_up_popup_layer_data" when its "apper_flg"
// is true. OK acts on a release less than 50 points from touch-down: a 0.15 s fade,
// onClose once, removal; a tap during the fade does nothing.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "json11.hpp"

namespace vantor {
class Sprite;
}

class StageUpPopupLayer : public vantor::Layer {
public:
    using CloseCallback = std::function<void()>;

    static constexpr int kFrameTag = 1;
    static constexpr int kOkTag = 0, kMedalTag = 3, kMessage1Tag = 4, kStripTag = 7;

    /// Null when init fails.
    static StageUpPopupLayer* create(const json11::Json& data, CloseCallback onClose);
    virtual bool init(const json11::Json& data, CloseCallback onClose);

    void setup(const json11::Json& data);
    void createStaticNodes(const json11::Json& data);
    vantor::Sprite* createCompositionMessageSprite(const std::string& first, const std::string& second);
    void runActionPopup();

    vantor::Node* getFrame() const { return getChildByTag(kFrameTag); }

protected:
    StageUpPopupLayer() = default;

private:
    void close();

    CloseCallback _on_close;
    bool _closing = false;
};
