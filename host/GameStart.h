// The game's start and stop as the host runs them, the same on both routes in:
//   - the Java activity loaded the library: its load entry already ran the app-init
//     hook, which made the application object (AppDelegate);
//   - the plain launcher: no Java VM, so startGame() calls that same hook itself
//     (JniHelper::appInitHook(), with no VM) when no application object exists yet.
// Then the server base URL of the options becomes the game's setting (AppSettings; left
// to its environment fallback when the options have none) and the application is
// launched: context attributes, then finish launching, which makes the GL view and runs
// the title scene. stopGame() is the engine's shutdown of the application object.
#pragma once

#include "HostOptions.h"

namespace quillmoor::host {

/// The start callback of runLoop/runHost for the game. False without an application
/// object, without a server URL, or when launching fails (each said on stderr).
bool startGame(const HostOptions& options);
/// The stop callback: destroys the application object.
void stopGame();

} // namespace quillmoor::host
