// Time source and process helpers of the runtime. The wall clock is a settable seam: the
// game points it at the engine's clock, tests at a fake one.
#pragma once

#include <cstdint>

namespace mesh2d {

using ClockFunc = int64_t (*)();

class UtSystem {
public:
    // Installs the clock getTimeMSec reads; null restores the wall clock.
    static void setClock(ClockFunc clock);

    static bool isBigEndian() { return false; }
    // Milliseconds of the clock; the wall clock wraps every 1 000 000 seconds.
    static int64_t getTimeMSec();
    // The stored user time, or getTimeMSec() while that is -1.
    static int64_t getUserTimeMSec();
    static void setUserTimeMSec(int64_t t) { userTimeMSec = t; }
    static void updateUserTimeMSec() { userTimeMSec = getTimeMSec(); }
    static void resetUserTimeMSec() { userTimeMSec = -1; }
    [[noreturn]] static void exit(int code);

    static int64_t userTimeMSec;
};

}  // namespace mesh2d
