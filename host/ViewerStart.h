// The host's viewer mode (--viewer DIR): the model viewer (Mesh2dSampleLayer) as the first
// scene instead of the game's title, over the model set in DIR, in a window or headless
// like every other run. Nothing in the game opens the viewer; this is how a model set is
// looked at on its own.
//
// The start does what the game's start-up does for the model runtime and no more: the
// context attributes, the GL view when there is none, the frame interval and the design
// resolution, the runtime started and the game's platform manager installed (StartupCalls).
// Then the viewer's scene runs with one model of the set in it; the viewer installs its
// own platform manager for as long as it lives.
//
// The viewer reads its set from the writable path's Resources/Mesh2D/: the first model
// from 100/forward1.512.model.json, and the four facing settings files a walking model is
// loaded again from beside 100/. DIR is such a folder. So that the game's own writable
// folder (and whatever it downloaded there) is never touched, the start makes a scratch
// writable folder under the system temp folder whose Resources/Mesh2D is a link to DIR,
// and makes that the writable path for the run.
//
// The stop, with the view's context still there: the scenes leave (the director goes),
// the viewer is released (which puts the game's platform manager back), the runtime is
// stopped, the run's writable path is restored and the scratch folder removed (the link
// only, never DIR). It does nothing when no viewer was started.
#pragma once

#include "HostOptions.h"

namespace quillmoor::host {

/// The start callback for options.viewerDir. False, said on stderr, when DIR holds no
/// model set (no 100/forward1.512.model.json) or the scratch folder cannot be made.
bool startViewer(const HostOptions& options);
/// The stop callback: tears down what startViewer made, even after a failed start.
void stopViewer();

} // namespace quillmoor::host
