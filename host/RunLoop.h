// The host's run loop: what gives the engine a thread to run on, as the phone's
// activity does. The plain launcher (quillmoor-host) and the Java stand-in activity's
// run-loop entry both end up in runHost().
//
// A run:
//   1. the file utility gets the writable path and the search paths: the download
//      folder (writable path + "Resources/") first, then the shipped asset root;
//   2. the director's frame size is the logical size (--size, 720x1280 by default), and
//      the GL view the start will make is chosen (GLView::setDefaultKind and
//      setDefaultFrameSize): a window scaled down to fit the screen (the director still
//      sees the logical size), or headless an offscreen EGL view of the logical size
//      (a view without GL when EGL gives no context);
//   3. the start callback runs: the game's launch, which asks for the context
//      attributes, makes the GL view when the director has none (GLView::create) and
//      runs the first scene. A start that makes no view gets one made by the host;
//   4. frames: one Director::mainLoop per frame interval (the director's animation
//      interval, 1/60 s unless the game changes it), paced by sleeping to the interval.
//      In a window dt is the time since the previous frame; headless it is the interval
//      itself, so runs are reproducible. While the director's animation is stopped no
//      frame is stepped (headless, those intervals still count towards --frames).
//      Window input is handed to the engine between frames (see MouseTouch.h);
//   5. the loop ends at --frames, on closing the window, on SIGINT or SIGTERM, or on
//      requestQuit(). Then the stop callback runs (the application's shutdown), the
//      director goes (and with it every scene), then the GL view, all before runLoop()
//      returns. The host holds the view from the start to this point, so scenes leave
//      while its context is still there.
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

/// Starts what the run shows (see step 3): runs the first scene. Returning false ends
/// the run with exit status 1.
using AppStart = std::function<bool(const HostOptions& options)>;
/// Runs once at the end of every run whose start was called, before the director goes.
using AppStop = std::function<void()>;

/// Runs a whole run with parsed options (see the header comment). Returns the process
/// exit status: 0 after a normal end, 1 when the run could not start or a screenshot
/// could not be written.
int runLoop(const HostOptions& options, const AppStart& start, const AppStop& stop = {});

/// Parses args (without the program name) and runs: prints the usage for --help (0) or
/// a bad command line (2).
int runHost(const std::vector<std::string>& args, const AppStart& start, const AppStop& stop = {},
            const std::string& program = "quillmoor-host");

/// Ends the running loop after the frame in progress. Safe from any thread and from a
/// signal handler.
void requestQuit();

} // namespace quillmoor::host
