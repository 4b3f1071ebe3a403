/*
 * Keeps the state of one music channel and a map of effects by id, and logs each request in calls_
 * before acting on it, so failed and ineffective requests show up too. Playing and preloading both
 * go through load(), which checks that the file exists and remembers its path in loaded_, a set
 * shared by music and effects. Pause and resume only switch between Playing and Paused; stopping
 * an effect removes its entry, so a missing id reads as Stopped.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <sstream>

#include "base/Log.h"
#include "image/AssetFiles.h"

namespace vantor {

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

std::string AudioEngine::Call::describe() const {
    std::ostringstream out;
    out << op << "(";
    if (op == "playEffect") {
        // Booleans print as 0 or 1, so a default call reads playEffect("a.mp3", loop=0, pitch=1,
        // pan=0, gain=1) -> 1. An id of 0 after the arrow means the file could not be loaded.
        out << '"' << path << "\", loop=" << loop << ", pitch=" << pitch << ", pan=" << pan << ", gain=" << gain
            << ") -> " << id;
        return out.str();
    }
    if (op == "playBackgroundMusic") {
        out << '"' << path << "\", loop=" << loop << ")";
    } else if (!path.empty()) {
        out << '"' << path << "\")";
    } else if (op == "setBackgroundMusicVolume" || op == "setEffectsVolume") {
        out << volume << ")";
    } else if (op == "stopEffect" || op == "pauseEffect" || op == "resumeEffect") {
        out << id << ")";
    } else if (op == "stopBackgroundMusic") {
        // The record has no field of its own for releaseData; stopBackgroundMusic() stores it in
        // loop.
        out << "releaseData=" << loop << ")";
    } else {
        out << ")";
    }
    return out.str();
}

// The returned reference points into calls_, so it is valid only until the next record() or a
// clear. Callers fill in the fields at once.
AudioEngine::Call& AudioEngine::record(const char* op) {
    calls_.push_back(Call());
    calls_.back().op = op;
    return calls_.back();
}

bool AudioEngine::load(const std::string& path) {
    // A known path skips the file check, so it keeps succeeding until it is released or reset()
    // runs. Failures are not remembered and are checked again next time.
    if (loaded_.count(path)) return true;
    if (!assets::fileExists(path)) {
        log("AudioEngine: cannot open %s", path.c_str());
        return false;
    }
    loaded_.insert(path);
    return true;
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    record("preloadBackgroundMusic").path = path;
    load(path);
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Call& call = record("playBackgroundMusic");
    call.path = path;
    call.loop = loop;
    // A new piece replaces the current one, as on a single music channel.
    musicState_ = State::Stopped;
    // Cleared before load(), so a failed load leaves the channel stopped with an empty path
    // instead of the former piece.
    musicPath_.clear();
    musicLoop_ = false;
    if (!load(path)) return;
    musicPath_ = path;
    musicLoop_ = loop;
    musicState_ = State::Playing;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    record("stopBackgroundMusic").loop = releaseData;
    // Must come before musicPath_ is cleared, as the path is the key to release. An effect using
    // the same file then also reads as not loaded, though it goes on playing.
    if (releaseData && !musicPath_.empty()) loaded_.erase(musicPath_);
    musicState_ = State::Stopped;
    musicPath_.clear();
    musicLoop_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseBackgroundMusic");
    // Stopped music stays stopped, so a later resume cannot start it.
    if (musicState_ == State::Playing) musicState_ = State::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeBackgroundMusic");
    if (musicState_ == State::Paused) musicState_ = State::Playing;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    record("setBackgroundMusicVolume").volume = volume;
    // The record keeps the value asked for: 1.5 is logged as 1.5 but stored as 1.
    musicVolume_ = std::clamp(volume, 0.f, 1.f);
}

unsigned AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    // Recorded by index: load() may log, and the record must survive vector growth.
    size_t index = calls_.size();
    {
        Call& call = record("playEffect");
        call.path = path;
        call.loop = loop;
        call.pitch = pitch;
        call.pan = pan;
        call.gain = gain;
    }
    if (!load(path)) return 0;
    // Ids are taken only after a successful load, so a failed call leaves no gap in the numbering.
    unsigned id = nextId_++;
    effects_[id] = Effect{path, loop, pitch, pan, gain, State::Playing};
    calls_[index].id = id;
    return id;
}

void AudioEngine::stopEffect(unsigned id) {
    record("stopEffect").id = id;
    // Erasing an unknown id, 0 included, does nothing.
    effects_.erase(id);
}

void AudioEngine::pauseEffect(unsigned id) {
    record("pauseEffect").id = id;
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second.state == State::Playing) it->second.state = State::Paused;
}

void AudioEngine::resumeEffect(unsigned id) {
    record("resumeEffect").id = id;
    auto it = effects_.find(id);
    if (it != effects_.end() && it->second.state == State::Paused) it->second.state = State::Playing;
}

void AudioEngine::pauseAllEffects() {
    record("pauseAllEffects");
    for (auto& [id, e] : effects_)
        if (e.state == State::Playing) e.state = State::Paused;
}

void AudioEngine::resumeAllEffects() {
    record("resumeAllEffects");
    for (auto& [id, e] : effects_)
        if (e.state == State::Paused) e.state = State::Playing;
}

void AudioEngine::stopAllEffects() {
    record("stopAllEffects");
    effects_.clear();
}

AudioEngine::State AudioEngine::getEffectState(unsigned id) const {
    auto it = effects_.find(id);
    return it == effects_.end() ? State::Stopped : it->second.state;
}

std::vector<unsigned> AudioEngine::activeEffects() const {
    std::vector<unsigned> ids;
    // The map is sorted by key, which gives the ascending order.
    for (const auto& [id, e] : effects_) ids.push_back(id);
    return ids;
}

void AudioEngine::setEffectsVolume(float volume) {
    record("setEffectsVolume").volume = volume;
    effectsVolume_ = std::clamp(volume, 0.f, 1.f);
}

void AudioEngine::preloadEffect(const std::string& path) {
    record("preloadEffect").path = path;
    load(path);
}

std::vector<std::string> AudioEngine::describeCalls() const {
    std::vector<std::string> out;
    for (const Call& c : calls_) out.push_back(c.describe());
    return out;
}

void AudioEngine::reset() {
    musicState_ = State::Stopped;
    musicPath_.clear();
    musicLoop_ = false;
    musicVolume_ = 1.f;
    effectsVolume_ = 1.f;
    nextId_ = 1;
    effects_.clear();
    loaded_.clear();
    // The log goes too, and reset() adds no record of itself. Ids handed out earlier may now be
    // given to new effects.
    calls_.clear();
}

} // namespace vantor
