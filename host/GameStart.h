// The game's start and stop as the host runs them, the same on both routes in:
//   - the Java activity loaded the library: its load entry already ran the app-init
//     hook, which made the application object (AppDelegate), and its nativeRunLoop
//     runs the host loop (this file installs that run-loop hook when the library is
//     opened, with startRun and stopRun);
//   - the plain launcher: no Java VM, so startGame() calls that same hook itself
//     (JniHelper::appInitHook(), with no VM) when no application object exists yet.
// Then the server base URL of the options becomes the game's setting (AppSettings; left
// to its environment fallback when the options have none) and the application is
// launched: context attributes, then finish launching, which makes the GL view and runs
// the title scene. stopGame() is the engine's shutdown of the application object.
#pragma once

#include "HostOptions.h"

namespace quillmoor::host {

/// The start callback of runLoop/runHost for the game. False without a server URL,
/// without an application object, or when launching fails (each said on stderr).
bool startGame(const HostOptions& options);
/// The stop callback: destroys the application object (nothing without one).
void stopGame();

/// What a run starts: the built-in scene with --demo, the model viewer with --viewer
/// (ViewerStart.h), else the game (startGame); first the Java side's settings that
/// waited for the writable path are saved (JavaSettings.h).
bool startRun(const HostOptions& options);
/// What a run stops: the viewer when one runs, the game when it runs.
void stopRun();

} // namespace quillmoor::host
