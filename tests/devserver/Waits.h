// How every test waits. A wait is bounded by progress, never by how fast the machine happens
// to run: the game's own clock is the test's (each step advances it by a chosen dt, so a slow
// frame costs wall time but never game time), and only while a real peer (the development
// server, a socket's other end, the JVM, a child process) is working on something does the
// wall clock count, with a limit of minutes that only a hung peer reaches.
// On the include path of every suite linked with qm_devserver_fixture; GameWaits.h runs the
// game's own frames with it.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace qm::test {

/// How long a real peer may go without answering before the wait gives up: far beyond any
/// answer on a loaded machine, and short of ctest's own limit for the case.
inline constexpr std::chrono::seconds kPeerStall = std::chrono::minutes(3);

/// How a game-clock wait runs.
struct Frames {
    /// Game seconds per step.
    float dt = 1.f / 60;
    /// Seconds of game time the wait may take in steps where no peer is busy.
    double gameLimit = 30;
    /// Whether a peer is working for the game right now (a request in flight, a reply queued
    /// for the main thread, ...). Steps taken while it holds give the peer a moment of real
    /// time and count against `stall` instead of gameLimit. Empty: never busy.
    std::function<bool()> busy;
    /// How long the busy steps may take in all (kPeerStall; a case that times a timeout of the
    /// code itself gives one well beyond that timeout).
    std::chrono::milliseconds stall = kPeerStall;
};

/// Steps (each advancing the game by frames.dt) until done() holds; false when the game time
/// without a busy peer passes frames.gameLimit, or a busy peer stalls for frames.stall.
inline bool runFramesUntil(const std::function<bool()>& done, const Frames& frames,
                           const std::function<void(float)>& step) {
    double idleGameTime = 0;
    std::chrono::steady_clock::duration busyTime{};
    while (!done()) {
        const bool busy = frames.busy && frames.busy();
        if (busy) {
            if (busyTime >= frames.stall) return false;
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            step(frames.dt);
            busyTime += std::chrono::steady_clock::now() - before;
        } else {
            if (idleGameTime >= frames.gameLimit) return false;
            step(frames.dt);
            idleGameTime += frames.dt;
        }
    }
    return true;
}

/// Exactly `seconds` of game time in steps of dt (a peer that is busy meanwhile gets a moment
/// of real time each step, so that its answers can come in).
inline void runFrames(double seconds, float dt, const std::function<bool()>& busy,
                      const std::function<void(float)>& step) {
    const long long steps = static_cast<long long>(seconds / dt + 0.5);
    for (long long i = 0; i < steps; ++i) {
        if (busy && busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        step(dt);
    }
}

/// Waits for a real peer: polls (running `pump` between the polls, when given) until done()
/// holds; false only when the peer has left it undone for `limit` (kPeerStall; a test of a
/// timeout of the code itself gives one well beyond that timeout).
inline bool awaitPeer(const std::function<bool()>& done, const std::function<void()>& pump = {},
                      std::chrono::milliseconds limit = kPeerStall) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (pump) pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

/// Polls for `span` of real time (running `pump` between the polls), for checks that a peer
/// does NOT do something: only a quiet peer passes, a slow machine cannot fail it.
inline void quietFor(std::chrono::milliseconds span, const std::function<void()>& pump = {}) {
    const auto end = std::chrono::steady_clock::now() + span;
    do {
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

}  // namespace qm::test
