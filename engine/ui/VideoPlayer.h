// The video player: a movie shown in a box of the screen.
//
// There is no decoder here. The player keeps what the screen asked of it (the source,
// keep-aspect, the play and stop calls and its state), logs them to the engine log
// ("VideoPlayer: play <source>"). play() puts it in the playing state and stop() in the
// stopped one at once. The native player's reports (playing, paused, stopped,
// completed) come from the host or a test through simulateEvent(): a report moves the
// state as the native player's would (playing: playing; paused: paused; stopped and
// completed: stopped) and then reaches the event listener, on the main thread; the
// listener may remove the player. play() and stop() report nothing by themselves.
//
// The player takes no touches: touches around it reach the screens beneath.
#pragma once

#include <functional>
#include <string>

#include "2d/Node.h"

namespace vantor {

class VideoPlayer : public Node {
public:
    enum class EventType { PLAYING, PAUSED, STOPPED, COMPLETED };
    enum class State { IDLE, PLAYING, PAUSED, STOPPED };
    using EventCallback = std::function<void(Ref* sender, EventType event)>;

    /// An empty player (content size 0, anchor (0.5, 0.5) counting for the position).
    static VideoPlayer* create();
    bool init() override;

    /// A remote movie (replaces a file source).
    void setURL(const std::string& url);
    const std::string& getURL() const { return url_; }
    /// A local movie, resolved through the search paths (replaces a URL source).
    void setFileName(const std::string& fileName);
    const std::string& getFileName() const { return fileName_; }
    void setKeepAspectRatioEnabled(bool enabled) { keepAspect_ = enabled; }
    bool isKeepAspectRatioEnabled() const { return keepAspect_; }

    /// Starts playing the source (ignored without one).
    void play();
    /// Stops playing (ignored unless playing or paused).
    void stop();
    bool isPlaying() const { return state_ == State::PLAYING; }

    void addEventListener(const EventCallback& callback) { listener_ = callback; }

    // --- The native player's side (host and tests) ---
    /// The native player reports event (see the header comment).
    void simulateEvent(EventType event);
    /// The state (see the header comment).
    State getState() const { return state_; }
    /// play() calls with a source so far.
    int getPlayCount() const { return playCount_; }
    int getStopCount() const { return stopCount_; }

    ~VideoPlayer() override = default;

protected:
    VideoPlayer() = default;

private:
    std::string url_;
    std::string fileName_;
    bool keepAspect_ = false;
    int playCount_ = 0;
    int stopCount_ = 0;
    State state_ = State::IDLE;
    EventCallback listener_;
};

} // namespace vantor
