// The game's frames under the waits of Waits.h: the director's main loop with a fixed step,
// the development server's work that counts as a busy peer, and screen captures whose answer
// outlives a wait that gave up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "2d/ScreenCapture.h"
#include "Waits.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "network/HttpClient.h"
#include "network/SocketIO.h"

namespace qm::test {

/// One frame of the game: the director's main loop with dt seconds.
inline void gameFrame(float dt) { vantor::Director::getInstance()->mainLoop(dt); }

/// Whether the game waits on the development server: a request in flight, a reply or socket
/// event queued for the main thread, or a socket open (the server may push at any moment, so
/// the wall clock is the only fair bound while one is).
inline bool serverBusy() {
    return vantor::HttpClient::getInstance()->inFlightCount() > 0 || vantor::MainThreadQueue::instance().pending() > 0 ||
           vantor::SocketIO::getInstance()->openClientCount() > 0;
}

/// The game's frames of dt until done() holds, bounded as runFramesUntil with serverBusy.
inline bool runGameUntil(const std::function<bool()>& done, double gameLimit, float dt) {
    return runFramesUntil(done, Frames{dt, gameLimit, serverBusy}, gameFrame);
}
/// The game's frames of dt until a peer that the game cannot see working (the JVM, the server
/// acting for another player) has done its part: bounded by kPeerStall alone.
inline bool runGameUntilPeer(const std::function<bool()>& done, float dt) {
    return runFramesUntil(done, Frames{dt, 0, [] { return true; }}, gameFrame);
}
/// Exactly `seconds` of game time in frames of dt.
inline void runGameFor(double seconds, float dt) { runFrames(seconds, dt, serverBusy, gameFrame); }

/// What a screen capture answered.
struct Capture {
    bool answered = false;
    bool saved = false;
    std::string path;  ///< the full path it wrote (or would have)
};
/// Captures the screen as fileName (see utils::captureScreen) and runs the game's frames of dt
/// until the capture answered, bounded as runGameUntil. The answer's state is owned by the
/// callback too, so an answer that only comes after the wait gave up writes into live memory.
inline Capture captureScreen(const std::string& fileName, float dt, double gameLimit = 20) {
    const auto answer = std::make_shared<Capture>();
    vantor::utils::captureScreen(
        [answer](bool saved, const std::string& full) {
            answer->answered = true;
            answer->saved = saved;
            answer->path = full;
        },
        fileName);
    runGameUntil([&] { return answer->answered; }, gameLimit, dt);
    return *answer;
}

}  // namespace qm::test
