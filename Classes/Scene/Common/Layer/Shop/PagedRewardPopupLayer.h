// The two paged reward popups of the coin store, one design with different art and
// message rules: LastMonthBonusPopupLayer (what last month's spending earned; the store
// adds it at z and tag 7) and StageRewardPopupLayer (the rewards of the stage just
// reached, last of the chain after a purchase; z and tag 6). One reward a page, with
// arrows, page dots and OK, in the 620 x 700 frame:
//   title bar (1), headline (2), panel (3), page dots (4, 2 pages or more), current dot (6),
//   reason label (5), picture (9, scale 0.8), next arrow (7), previous arrow (8),
//   page messages (10 to 13), OK (0).
// Arrows and OK act on a release less than 50 points from touch-down. OK fades the popup
// in 0.15 s, calls onClose once and removes it; a tap during that fade does nothing.
// The popups show what the data object holds and request nothing.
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

class PagedRewardPopupLayer : public vantor::Layer {
public:
    using CloseCallback = std::function<void()>;

    static constexpr int kFrameTag = 1;
    static constexpr int kDotTag = 4, kReasonTag = 5, kCurrentDotTag = 6;
    static constexpr int kNextTag = 7, kPrevTag = 8, kPictureTag = 9;
    static constexpr int kMessage1Tag = 10, kStripTag = 11, kMessage4Tag = 12, kMessage5Tag = 13;
    static constexpr int kOkTag = 0;
    static constexpr float kDotStep = 54.f, kDotY = 253.f;
    static constexpr float kSlide = 100.f, kSlideSeconds = 0.05f;

    virtual bool init(const json11::Json& data, CloseCallback onClose);

    void setup(const json11::Json& data);
    void createStaticNodes(const json11::Json& data);
    void showReward(const json11::Json& list, int index, int shownIndex);
    vantor::Sprite* createCompositionMessageSprite(const std::string& first, const std::string& second);
    static bool hasListNext(const json11::Json& list, int index);
    static bool hasListPrev(const json11::Json& list, int index);
    static float calcCirclePositionXByIndex(int count, int index);
    void runActionPopup();

    vantor::Node* getFrame() const { return getChildByTag(kFrameTag); }
    /// The heights of the picture (and arrows) and of OK in the frame.
    float getPictureY() const { return _picture_y; }

protected:
    struct Design {
        const char* logLine;
        const char* headline;
        const char* panel;
        bool reasonPerPage;  // the reason label from each page, else once from the data
        float reasonY;
        float pictureY;
        float okY;
        bool messageByType;  // "message_type" chooses the messages, else always three labels
    };
    explicit PagedRewardPopupLayer(const Design& design);

private:
    void showMessages(const json11::Json& page);
    void close();

    Design _design;
    float _picture_y;
    CloseCallback _on_close;
    bool _closing = false;
};

class LastMonthBonusPopupLayer : public PagedRewardPopupLayer {
public:
    /// Null when init fails.
    static LastMonthBonusPopupLayer* create(const json11::Json& data, CloseCallback onClose);

protected:
    LastMonthBonusPopupLayer();
};

class StageRewardPopupLayer : public PagedRewardPopupLayer {
public:
    /// Null when init fails.
    static StageRewardPopupLayer* create(const json11::Json& data, CloseCallback onClose);

protected:
    StageRewardPopupLayer();
};
