/*
 * Models a player with a single source and a state. Each source setter clears the other, so url_
 * and fileName_ are never both filled. play(), stop() and simulateEvent() all write state_, but
 * only simulateEvent() calls the listener.
 */
#include "ui/VideoPlayer.h"

#include "base/Log.h"

namespace vantor {

VideoPlayer* VideoPlayer::create() {
    auto* player = new VideoPlayer();
    return autoreleaseIfInit(player, player->init());
}

bool VideoPlayer::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

void VideoPlayer::setURL(const std::string& url) {
    url_ = url;
    fileName_.clear();
}

void VideoPlayer::setFileName(const std::string& fileName) {
    fileName_ = fileName;
    url_.clear();
}

void VideoPlayer::play() {
    const std::string& source = url_.empty() ? fileName_ : url_;
    if (source.empty()) return;
    ++playCount_;
    state_ = State::PLAYING;
    log("VideoPlayer: play %s", source.c_str());
}

void VideoPlayer::stop() {
    // An idle or already stopped player is left alone, so repeated calls do not raise stopCount_.
    if (state_ != State::PLAYING && state_ != State::PAUSED) return;
    ++stopCount_;
    state_ = State::STOPPED;
    log("VideoPlayer: stop");
}

void VideoPlayer::simulateEvent(EventType event) {
    switch (event) {
        case EventType::PLAYING: state_ = State::PLAYING; break;
        case EventType::PAUSED: state_ = State::PAUSED; break;
        case EventType::STOPPED:
        case EventType::COMPLETED: state_ = State::STOPPED; break;
    }
    if (!listener_) return;
    // Keeps the player alive until the call returns, even if the listener removes it. The state is
    // already updated by then, so the listener sees the new one.
    RefPtr<VideoPlayer> hold(this);
    EventCallback callback = listener_;  // the listener may replace itself
    callback(this, event);
}

} // namespace vantor
