// The draw animation page of the gacha, shown by GachaBackLayer after a successful draw
// (tag 101, z 101), from the draw reply's "gacha_animation_data":
//   background "back_image_path" (z 0, tag 101) at (360, 640)
//   the draw animation "gacha_animation_path" / "<gacha_animation_data_key>/anime_1"
//       (z 123, tag 123) at (360, 640), played once from frame 0 and paused at once
//   the tap prompt "tap_animation_path" / "<tap_animation_data_key>/anime_1" (z 124,
//       tag 124) at (360, 433), looping 100 times
// The first tap removes the prompt, resumes the draw and plays "gacha_animation_mp3"; a
// second tap, or the draw's end, removes the draw, stops its sound and moves the gacha on
// to the results while it still shows this page. Later ends and taps find no draw and do
// nothing. The page's listener does not swallow (the gacha below does). Files named by the
// server that are absolute or hold ".." are not loaded.
//
// Main thread only.
#pragma once

#include "2d/Layer.h"
#include "base/Ref.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "superanim/SuperAnimListener.h"

class GachaAnimationLayer : public vantor::Layer, public superanim::SuperAnimListener {
public:
    static constexpr int kBackTag = 101, kBackZ = 0;
    static constexpr int kDrawTag = 123, kDrawZ = 123;
    static constexpr int kTapTag = 124, kTapZ = 124;

    /// animationData: the presentation files of the draw reply.
    static GachaAnimationLayer* create(json11::Json animationData);
    ~GachaAnimationLayer() override;

    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(json11::Json animationData);

    void initEventListener();
    void initGachaAnimation();
    void pauseAt1FrameGachaAnimation();
    void loopTapAnimation();
    void removeTapAnimation();
    void startGachaAnimation();
    void endGachaAnimation();

    const json11::Json& getGachaAnimationData() const { return animationData; }
    bool getIsTapped() const { return isTapped; }
    unsigned int getSoundId() const { return soundId; }

protected:
    GachaAnimationLayer() = default;

private:
    /// The text of key, or "" when it would lead outside the app's and the downloads' files.
    std::string fileOf(const char* key) const;

    json11::Json animationData;
    bool isTapped = false;
    unsigned int soundId = 0;
    vantor::RefPtr<vantor::EventListenerTouchOneByOne> touchListener;
};
