/*
 * Supplies milliseconds from a replaceable clock, plus a stored user time that stands in for it
 * until it is reset to -1.
 */
#include "util/UtSystem.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>

namespace mesh2d {

namespace {

int64_t wallClockMSec() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    // 1700000002 seconds and 500000 microseconds become 2.5 seconds, so the result is 2500.
    double msec = (static_cast<double>(tv.tv_sec % 1000000) + tv.tv_usec * 1e-6) * 1000.0;
    return static_cast<int64_t>(msec);
}

ClockFunc currentClock = wallClockMSec;

}  // namespace

int64_t UtSystem::userTimeMSec = -1;

void UtSystem::setClock(ClockFunc clock) { currentClock = clock ? clock : wallClockMSec; }

int64_t UtSystem::getTimeMSec() { return currentClock(); }

int64_t UtSystem::getUserTimeMSec() { return userTimeMSec == -1 ? getTimeMSec() : userTimeMSec; }

void UtSystem::exit(int code) {
    std::fflush(stdout);
    // Without std:: the name would mean this method, which would then call itself.
    std::exit(code);
}

}  // namespace mesh2d
