// A frame animation's data: sprite frames shown one after another, each for the same
// delay, a number of loops, and whether the sprite gets its original frame back at
// the end. Shared by the Animate actions that play it (see actions/Animate.h).
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class SpriteFrame;

class Animation : public Ref {
public:
    /// No frames, delay 0, one loop, no restore. Autoreleased.
    static Animation* create();
    /// The frames (null entries skipped) with a delay per frame and a loop count.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned int loops = 1);

    void addSpriteFrame(SpriteFrame* frame);
    /// Adds the whole picture of a file as a frame; false (nothing added) when missing.
    bool addSpriteFrameWithFile(const std::string& filename);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }

    /// Seconds each frame is shown.
    void setDelayPerUnit(float delay) { delay_ = delay; }
    float getDelayPerUnit() const { return delay_; }
    /// How many times the frames are played (at least once).
    void setLoops(unsigned int loops) { loops_ = loops; }
    unsigned int getLoops() const { return loops_; }
    /// When set, the sprite shows the frame it had before once the animation stops.
    void setRestoreOriginalFrame(bool restore) { restore_ = restore; }
    bool getRestoreOriginalFrame() const { return restore_; }

    /// One loop: frames x delay.
    float getDuration() const { return static_cast<float>(frames_.size()) * delay_; }

    /// Same frames and settings. Autoreleased.
    Animation* clone() const;
    ~Animation() override;

private:
    Animation();
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delay_ = 0.f;
    unsigned int loops_ = 1;
    bool restore_ = false;
};

} // namespace vantor
