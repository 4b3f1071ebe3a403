// A stand-alone blinker: closes and opens both eyes at random intervals by writing the
// eye-opening parameters, on the runtime's user time.
#pragma once

#include <cstdint>

#include "memory/LDObject.h"
#include "type/LDString.h"

namespace mesh2d {

class AMesh2DModel;

class EyeBlinkMotion : public LDObject {
public:
    enum State { STATE_FIRST = 0, STATE_INTERVAL = 1, STATE_CLOSING = 2, STATE_CLOSED = 3, STATE_OPENING = 4 };

    EyeBlinkMotion();
    ~EyeBlinkMotion() override {}

    // The time of the next blink: now plus a wait spread evenly over [0, 2 * interval).
    int64_t calcNextBlink();
    void setInterval(int msec) { blinkIntervalMSec = msec; }
    void setEyeMotion(int closingMSec, int closedMSec, int openingMSec);
    // Advances the blink and writes both eye parameters.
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

}  // namespace mesh2d
