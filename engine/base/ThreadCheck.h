// The debug check of main-thread-only engine calls.
//
// The scheduler, the action manager and the node tree are main-thread only. A call from
// another thread (a Java callback, an HTTP worker) logs an engine assertion line instead
// of corrupting state silently; work from other threads must go through
// Scheduler::performFunctionInMainThread.
#pragma once

#include <string>

#include "base/Log.h"
#include "base/MainThreadQueue.h"

namespace vantor {

/// Logs "Assert failed: <what> called off the main thread" when not on the main thread.
/// Returns true when on the main thread.
inline bool checkMainThread(const char* what) {
    if (MainThreadQueue::instance().isMainThread()) return true;
    assertLog(false, std::string(what) + " called off the main thread");
    return false;
}

} // namespace vantor
