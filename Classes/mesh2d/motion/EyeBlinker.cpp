/*
 * Runs a blink as a state machine that setParam advances by at most one state per call, from
 * interval through closing, closed and opening back to interval. Each call reads the clock,
 * derives an openness between 0 and 1 and writes the same value to both eyes, so it has to be
 * called regularly to animate.
 */
#include "motion/EyeBlinker.h"

#include <cstdlib>

#include "AMesh2DModel.h"

namespace mesh2d {

EyeBlinker::EyeBlinker(ClockFunc clock, Division division)
    : clock(clock), division(division), eyeID_L("PARAM_EYE_L_OPEN"), eyeID_R("PARAM_EYE_R_OPEN") {}

int64_t EyeBlinker::calcNextBlink() {
    const int64_t now = clock();
    const double r = static_cast<double>(lrand48()) / 2147483647.0;
    // r lies between 0 and 1, so an interval of 4000 puts the next blink 0 to 7999 ms ahead, about
    // 4000 on average.
    return static_cast<int64_t>(static_cast<double>(now) + r * (2.0 * blinkIntervalMSec - 1));
}

void EyeBlinker::setEyeMotion(int closingMSec, int closedMSec, int openingMSec) {
    closingMotionMSec = closingMSec;
    closedMotionMSec = closedMSec;
    openingMotionMSec = openingMSec;
}

float EyeBlinker::progress(int64_t elapsed, int length) const {
    if (division == Division::Double) return static_cast<float>(static_cast<double>(elapsed) / length);
    return static_cast<float>(elapsed) / static_cast<float>(length);
}

void EyeBlinker::setParam(AMesh2DModel* model) {
    const int64_t now = clock();
    float value = 1;
    switch (eyeState) {
        case STATE_INTERVAL:
            // The value stays 1 in this call; the lid starts to move with the next one.
            if (now > nextBlinkTime) {
                eyeState = STATE_CLOSING;
                stateStartTime = now;
            }
            break;
        case STATE_CLOSING: {
            float p = progress(now - stateStartTime, closingMotionMSec);
            if (p >= 1) {
                // Clamping keeps a late call from pushing the value below 0.
                p = 1;
                eyeState = STATE_CLOSED;
                // The next phase is timed from this call, not from the planned end, so a late call
                // lengthens the blink instead of skipping a phase.
                stateStartTime = now;
            }
            // 25 ms into a 100 ms closing gives 0.75.
            value = 1 - p;
            break;
        }
        case STATE_CLOSED: {
            const float p = progress(now - stateStartTime, closedMotionMSec);
            if (p >= 1) {
                eyeState = STATE_OPENING;
                stateStartTime = now;
            }
            value = 0;
            break;
        }
        case STATE_OPENING: {
            float p = progress(now - stateStartTime, openingMotionMSec);
            if (p >= 1) {
                p = 1;
                eyeState = STATE_INTERVAL;
                nextBlinkTime = calcNextBlink();
            }
            value = p;
            break;
        }
        // Any other state enters the cycle here, with eyes open and a blink scheduled.
        default:
            eyeState = STATE_INTERVAL;
            nextBlinkTime = calcNextBlink();
            break;
    }
    // With closeIfZero off, open eyes are written as -1 and closed ones remain zero.
    if (!closeIfZero) value = -value;
    model->setParamFloat(eyeID_L.index(model), value, 1.0f);
    model->setParamFloat(eyeID_R.index(model), value, 1.0f);
}

}  // namespace mesh2d
