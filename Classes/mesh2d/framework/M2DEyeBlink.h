// Eye blinking for a framework model: both eyes close and open at random intervals
// (4 s on average) by writing the eye-opening parameters, on the runtime's clock.
// With the default timings a blink takes 300 ms: 100 closing, 50 closed, 150 opening.
// The first setParam only schedules the first blink.
#pragma once

#include <cstdint>

#include "type/LDString.h"

namespace mesh2d {

class AMesh2DModel;

namespace framework {

class M2DEyeBlink {
public:
    enum State { STATE_FIRST = 0, STATE_INTERVAL = 1, STATE_CLOSING = 2, STATE_CLOSED = 3, STATE_OPENING = 4 };

    M2DEyeBlink();
    virtual ~M2DEyeBlink() {}

    // Now plus a wait spread evenly over [0, 2 * interval - 1) ms.
    int64_t calcNextBlink();
    void setInterval(int msec) { blinkIntervalMSec = msec; }
    void setEyeMotion(int closingMSec, int closedMSec, int openingMSec);
    // Once per frame: advances the blink and writes the left, then the right eye.
    void setParam(AMesh2DModel* model);

    int getState() const { return eyeState; }
    int64_t getNextBlinkTime() const { return nextBlinkTime; }

private:
    int64_t nextBlinkTime = 0;
    int eyeState = STATE_FIRST;
    int64_t stateStartTime = 0;
    bool closeIfZero = true;
    LDString eyeID_L;
    LDString eyeID_R;
    int blinkIntervalMSec = 4000;
    int closingMotionMSec = 100;
    int closedMotionMSec = 50;
    int openingMotionMSec = 150;
};

}  // namespace framework
}  // namespace mesh2d
