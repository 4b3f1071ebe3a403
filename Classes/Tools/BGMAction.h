// Actions for the background music, so that a sequence can start, stop or fade it.
#pragma once

#include <string>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

/// Plays a music file as background music, looping.
class PlayBGM : public vantor::ActionInstant {
public:
    static PlayBGM* create(const std::string& path);
    PlayBGM* clone() const override;
    /// The same as clone: playing backwards is playing.
    PlayBGM* reverse() const override;
    void update(float t) override;
    const std::string& getPath() const { return _path; }

protected:
    PlayBGM() = default;

private:
    std::string _path;
};

/// Stops the background music; its data stays loaded.
class StopBGM : public vantor::ActionInstant {
public:
    static StopBGM* create();
    StopBGM* clone() const override;
    StopBGM* reverse() const override;
    void update(float t) override;

protected:
    StopBGM() = default;
};

/// Fades the background-music volume from where it is when the action starts to a
/// target volume (0.0 to 1.0) over the duration. Not reversible.
class FadeToVolumeOfBGM : public vantor::ActionInterval {
public:
    static FadeToVolumeOfBGM* create(float duration, float volume);
    FadeToVolumeOfBGM* clone() const override;
    /// Writes "reverse() not supported in FadeToVolumeOfBGM" to the assertion log; null.
    FadeToVolumeOfBGM* reverse() const override;
    void startWithTarget(vantor::Node* target) override;
    void update(float t) override;

protected:
    FadeToVolumeOfBGM() = default;
    bool initWithDuration(float duration, float volume);

private:
    float _target_volume = 0.f;
    float _start_volume = 0.f;
};
