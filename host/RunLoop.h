// The host's run loop: what gives the engine a thread to run on, as the phone's
// activity does. The plain launcher (quillmoor-host) and the Java stand-in activity's
// run-loop entry both end up in runHost().
//
// A run:
//   1. the file utility gets the writable path and the search paths: the download
//      folder (writable path + "Resources/") first, then the shipped asset root;
//   2. the director's frame size is the logical size (--size, 720x1280 by default);
//   3. a GL view is made and installed in the director: a window scaled down to fit the
//      screen (the director still sees the logical size), or headless an offscreen EGL
//      view of the logical size, or a view without GL when EGL gives no context;
//   4. the start callback runs (the game's launch, which runs the first scene);
//   5. frames: one Director::mainLoop per frame interval (the director's animation
//      interval, 1/60 s unless the game changes it), paced by sleeping to the interval.
//      In a window dt is the time since the previous frame; headless it is the interval
//      itself, so runs are reproducible. While the director's animation is stopped no
//      frame is stepped (headless, those intervals still count towards --frames).
//      Window input is handed to the engine between frames (see MouseTouch.h);
//   6. the loop ends at --frames, on closing the window, on SIGINT or SIGTERM, or on
//      requestQuit(); the director (and with it every scene) and the GL view are torn
//      down before runHost() returns.
//
// Screenshots (--screenshot-every K --screenshot-dir DIR): after every K-th frame the
// screen is written to DIR/frame-NNNNNN.png (N the frame number, from 1), and one line
// "screenshot: <path>" is printed for each.
//
// Main thread only; one run at a time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "HostOptions.h"

namespace quillmoor::host {

/// Starts what the run shows, once the GL view is in the director: runs the first
/// scene. Returning false ends the run with exit status 1.
using AppStart = std::function<bool(const HostOptions& options)>;

/// Runs a whole run with parsed options (see the header comment). Returns the process
/// exit status: 0 after a normal end, 1 when the start failed.
int runLoop(const HostOptions& options, const AppStart& start);

/// Parses args (without the program name) and runs: prints the usage for --help (0) or
/// a bad command line (2).
int runHost(const std::vector<std::string>& args, const AppStart& start,
            const std::string& program = "quillmoor-host");

/// Ends the running loop after the frame in progress. Safe from any thread and from a
/// signal handler.
void requestQuit();

} // namespace quillmoor::host
