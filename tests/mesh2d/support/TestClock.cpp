/*
 * Drives the runtime's clock from one file-wide value. The installed reader is a free function
 * that takes no object, so ManualClock instances share the same time and only one should live at
 * once.
 */
#include "support/TestClock.h"

#include "util/UtSystem.h"

namespace mesh2d {
namespace testsupport {

namespace {
int64_t manualNow = 0;
int64_t readManual() { return manualNow; }
}  // namespace

ManualClock::ManualClock(int64_t startMSec) {
    manualNow = startMSec;
    UtSystem::resetUserTimeMSec();
    UtSystem::setClock(readManual);
}

ManualClock::~ManualClock() {
    UtSystem::setClock(nullptr);
    UtSystem::resetUserTimeMSec();
}

void ManualClock::set(int64_t msec) { manualNow = msec; }
void ManualClock::advance(int64_t msec) { manualNow += msec; }
int64_t ManualClock::now() const { return manualNow; }

}  // namespace testsupport
}  // namespace mesh2d
