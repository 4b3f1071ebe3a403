// The run loop as the Java side starts it: the app's activity loads the library (whose
// load entry stores the Java VM and calls the app-init hook), then hands its thread to
// the engine through AppActivity.nativeRunLoop(String[] args). installJavaRunLoop()
// makes that call run runHost(args, start, stop) on the activity's thread; the args are
// the host's command line (HostOptions.h), and the call returns to Java when the run ends
// well. A run that ends with a non-zero status (a bad command line, a failed start) ends
// the VM with that status (System.exit), so that the process reports it as the plain
// launcher does.
#pragma once

#include "RunLoop.h"

namespace quillmoor::host {

/// Installs the engine's run-loop hook (JniHelper::setRunLoopHook) so that the
/// activity's nativeRunLoop runs the host loop with start and stop. Call it from the
/// library's app-init hook or before the library is loaded by Java. A later call
/// replaces start and stop.
void installJavaRunLoop(AppStart start, AppStop stop = {});

} // namespace quillmoor::host
