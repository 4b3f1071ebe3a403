/*
 * Wraps AudioEngine calls as actions, so that music changes can be ordered among other steps of a
 * sequence. The play and stop actions act in update and ignore its time. The fade reads the
 * engine's current volume when it starts, then sets a new one at each update; the target node has
 * no part in the sound.
 */
#include "Tools/BGMAction.h"

#include "audio/AudioEngine.h"
#include "base/Log.h"

PlayBGM* PlayBGM::create(const std::string& path) {
    auto* action = new PlayBGM();
    action->_path = path;
    action->autorelease();
    return action;
}

PlayBGM* PlayBGM::clone() const { return create(_path); }
PlayBGM* PlayBGM::reverse() const { return clone(); }

void PlayBGM::update(float /*t*/) { vantor::AudioEngine::instance().playBackgroundMusic(_path, true); }

StopBGM* StopBGM::create() {
    auto* action = new StopBGM();
    action->autorelease();
    return action;
}

StopBGM* StopBGM::clone() const { return create(); }
StopBGM* StopBGM::reverse() const { return clone(); }

void StopBGM::update(float /*t*/) { vantor::AudioEngine::instance().stopBackgroundMusic(false); }

FadeToVolumeOfBGM* FadeToVolumeOfBGM::create(float duration, float volume) {
    auto* action = new FadeToVolumeOfBGM();
    return vantor::makeAction(action, action->initWithDuration(duration, volume));
}

bool FadeToVolumeOfBGM::initWithDuration(float duration, float volume) {
    if (!ActionInterval::initWithDuration(duration)) return false;
    _target_volume = volume;
    return true;
}

// Only the duration and the target are copied; the clone reads its own start volume when it runs.
FadeToVolumeOfBGM* FadeToVolumeOfBGM::clone() const { return create(getDuration(), _target_volume); }

FadeToVolumeOfBGM* FadeToVolumeOfBGM::reverse() const {
    vantor::assertLog(false, "reverse() not supported in FadeToVolumeOfBGM");
    return nullptr;
}

void FadeToVolumeOfBGM::startWithTarget(vantor::Node* target) {
    ActionInterval::startWithTarget(target);
    // Read here and not in create, so a fade late in a sequence begins at the volume the earlier
    // steps left.
    _start_volume = vantor::AudioEngine::instance().getBackgroundMusicVolume();
}

void FadeToVolumeOfBGM::update(float t) {
    // Linear in t: from 1.0 to a target of 0.2, t = 0.5 sets 0.6.
    vantor::AudioEngine::instance().setBackgroundMusicVolume(_start_volume + (_target_volume - _start_volume) * t);
}
