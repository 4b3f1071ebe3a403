// The audio engine: one background-music channel and any number of sound effects.
//
// Output is silent, but the state is real: what plays, what is paused, the volumes and
// the loaded files behave as a sounding engine's would, so screens and tests can rely
// on them. A file that cannot be opened plays nothing (an effect gets id 0, which no
// other call matches) and logs a line. Nothing ends by itself: there is no playback
// clock, so a sound without loop stays "playing" until it is stopped.
//
// Every call is recorded, in order, with its arguments and result (calls()), so tests
// can check which sound played and when relative to other events.
//
// Main thread only, like the rest of the engine.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace vantor {

class AudioEngine {
public:
    /// The state of an effect id or of the music.
    enum class State { Stopped, Playing, Paused };

    /// One recorded call.
    struct Call {
        std::string op;    // the method name, e.g. "playEffect"
        std::string path;  // the file, for calls that take one
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f;
        float volume = 0.f;  // for the volume setters: the value asked for
        unsigned id = 0;     // the id passed in (stop/pause/resume) or returned (playEffect)
        /// A one-line description, e.g. playEffect("init/SE/button.mp3", loop=0) -> 3.
        std::string describe() const;
    };

    static AudioEngine& instance();

    // Background music.
    void preloadBackgroundMusic(const std::string& path);
    void playBackgroundMusic(const std::string& path, bool loop = false);
    /// Stops the music; its data stays loaded unless releaseData.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicState_ == State::Playing; }
    State getBackgroundMusicState() const { return musicState_; }
    /// The file of the current (playing or paused) music, "" when stopped.
    const std::string& getBackgroundMusicPath() const { return musicPath_; }
    bool isBackgroundMusicLooping() const { return musicLoop_; }
    float getBackgroundMusicVolume() const { return musicVolume_; }
    /// Clamped to 0.0-1.0.
    void setBackgroundMusicVolume(float volume);

    // Effects.
    /// Starts an effect and returns its id (1, 2, ... in order), or 0 when the file
    /// cannot be opened.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                        float gain = 1.0f);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    /// Stopped for ids that never played, or that were stopped.
    State getEffectState(unsigned id) const;
    /// The ids currently playing or paused, ascending.
    std::vector<unsigned> activeEffects() const;
    float getEffectsVolume() const { return effectsVolume_; }
    /// Clamped to 0.0-1.0.
    void setEffectsVolume(float volume);
    void preloadEffect(const std::string& path);
    /// True when the file is loaded (preloaded or played, and not released).
    bool isLoaded(const std::string& path) const { return loaded_.count(path) != 0; }

    /// Every call since the last reset or clearCalls(), in order.
    const std::vector<Call>& calls() const { return calls_; }
    /// The descriptions of calls(), for compact test expectations.
    std::vector<std::string> describeCalls() const;
    void clearCalls() { calls_.clear(); }

    /// Back to the start state: nothing playing or loaded, volumes 1.0, ids from 1,
    /// no recorded calls (tests).
    void reset();

private:
    AudioEngine() = default;
    struct Effect {
        std::string path;
        bool loop = false;
        float pitch = 1.f, pan = 0.f, gain = 1.f;
        State state = State::Playing;
    };
    bool load(const std::string& path);
    Call& record(const char* op);

    State musicState_ = State::Stopped;
    std::string musicPath_;
    bool musicLoop_ = false;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    unsigned nextId_ = 1;
    std::map<unsigned, Effect> effects_;
    std::set<std::string> loaded_;
    std::vector<Call> calls_;
};

} // namespace vantor
