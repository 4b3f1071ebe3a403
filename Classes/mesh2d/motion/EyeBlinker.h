// The blink both eye-blink classes run (EyeBlinkMotion, framework::M2DEyeBlink): both
// eyes close and open at random intervals (4 s on average) by writing the eye-opening
// parameters. With the default timings a blink takes 300 ms: 100 closing, 50 closed,
// 150 opening. The first setParam only schedules the first blink. Each class gives the
// clock it reads and the precision in which a phase's progress is divided.
#pragma once

#include <cstdint>

#include "id/ParamRef.h"
#include "util/UtSystem.h"

namespace mesh2d {

class AMesh2DModel;

class EyeBlinker {
public:
    enum State { STATE_FIRST = 0, STATE_INTERVAL = 1, STATE_CLOSING = 2, STATE_CLOSED = 3, STATE_OPENING = 4 };

    // How the time spent in a phase is divided by the phase's length: in double
    // precision and then narrowed to float, or in float precision.
    enum class Division { Double, Single };

    EyeBlinker(ClockFunc clock, Division division);
    virtual ~EyeBlinker() {}

    // Now plus a wait spread evenly over [0, 2 * interval - 1) ms.
    int64_t calcNextBlink();
    void setInterval(int msec) { blinkIntervalMSec = msec; }
    void setEyeMotion(int closingMSec, int closedMSec, int openingMSec);
    // Once per frame: advances the blink and writes the left, then the right eye.
    void setParam(AMesh2DModel* model);

    int getState() const { return eyeState; }
    int64_t getNextBlinkTime() const { return nextBlinkTime; }

private:
    float progress(int64_t elapsed, int length) const;

    ClockFunc clock;
    Division division;
    int64_t nextBlinkTime = 0;
    int eyeState = STATE_FIRST;
    int64_t stateStartTime = 0;
    bool closeIfZero = true;
    ParamRef eyeID_L;
    ParamRef eyeID_R;
    int blinkIntervalMSec = 4000;
    int closingMotionMSec = 100;
    int closedMotionMSec = 50;
    int openingMotionMSec = 150;
};

}  // namespace mesh2d
