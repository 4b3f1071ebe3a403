// The results page of the gacha, shown by GachaBackLayer after the draw animation (tag
// 101, z 101). It shows, from the draw reply's "gacha_animation_data" and the gacha's
// result list:
//   background "back_image_path" (z 0) at (360, 640)
//   "init/Gacha/animation/common/costume_get.ssbp" played once (z 1) at (360, 1030)
//   the message 「衣装」を手に入れた (two labels on one spot, z 1) at (360, 359)
//   OK (z 3, tag 1) at (360, 269): on release, the button sound and a new gacha list,
//       whose reply takes the gacha back to the choice page; once per page
//   per costume i: a capsule "capsule_open_animation_path" (z 100, tag 20000 + i) that
//       opens 1.0 + 0.5 i s after entry with "init/SE/break_capsule.mp3" and then goes,
//       and its thumbnail (z 1, tag 10000 + i) that grows from 0.2 to 0.8 of the grid
//       scale and fades in over 0.2 s from 1.2 + 0.5 i s
// Grid: one costume in the middle of the second row of three at scale 1.5, ten in two
// rows of four and the two middle places of the third, any other count in rows of four.
// The first tap on the page skips: every capsule goes and every thumbnail is shown at its
// final scale. resultHook is kept and never run. Files named by the server that are
// absolute or hold ".." are not loaded.
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "math/Math.h"

class GachaResultLayer : public vantor::Layer {
public:
    static constexpr int kOkTag = 1, kOkZ = 3;
    static constexpr int kCapsuleTag = 20000, kCapsuleZ = 100;
    static constexpr int kThumbTag = 10000, kThumbZ = 1;
    static constexpr const char* kRedText = "「衣装」　　　　　　";
    static constexpr const char* kBlackText = "　　　　を手に入れた";

    /// animationData: the presentation files of the draw reply.
    static GachaResultLayer* create(json11::Json animationData, std::function<void()> resultHook);
    ~GachaResultLayer() override;

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(json11::Json animationData, std::function<void()> resultHook);

    void setup();
    void initEventListener();
    void setupResult(bool skip);
    void capsuleOpenAnimation(int tag, const vantor::Vec2& position, float delay, float scale, bool skip);
    void createThumbAndFadeInAnimation(int tag, const std::string& path, const vantor::Vec2& position, float delay,
                                       float scale, bool skip);

    const json11::Json& getGachaAnimationData() const { return animationData; }
    const std::function<void()>& getResultHook() const { return resultHook; }
    bool getIsSkipped() const { return isSkipped; }
    bool getIsLeft() const { return isLeft; }

    /// Where result i of n sits, and the scale of the grid (for the page and its tests).
    static vantor::Vec2 gridPosition(int i, int n);
    static float gridScale(int n);

protected:
    GachaResultLayer() = default;

private:
    void onTouchOk();

    json11::Json animationData;
    std::function<void()> resultHook;
    bool isSkipped = false;
    // OK was tapped: the list request is on its way and the page acts no more.
    bool isLeft = false;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
