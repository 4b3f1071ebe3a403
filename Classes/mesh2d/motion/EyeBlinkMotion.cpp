#include "motion/EyeBlinkMotion.h"

#include <cstdlib>

#include "AMesh2DModel.h"
#include "util/UtSystem.h"

namespace mesh2d {

EyeBlinkMotion::EyeBlinkMotion() : eyeID_L("PARAM_EYE_L_OPEN"), eyeID_R("PARAM_EYE_R_OPEN") {}

int64_t EyeBlinkMotion::calcNextBlink() {
    const int64_t now = UtSystem::getUserTimeMSec();
    const double r = static_cast<double>(lrand48()) / 2147483647.0;
    return static_cast<int64_t>(static_cast<double>(now) + r * (2.0 * blinkIntervalMSec - 1));
}

void EyeBlinkMotion::setEyeMotion(int closingMSec, int closedMSec, int openingMSec) {
    closingMotionMSec = closingMSec;
    closedMotionMSec = closedMSec;
    openingMotionMSec = openingMSec;
}

void EyeBlinkMotion::setParam(AMesh2DModel* model) {
    const int64_t now = UtSystem::getUserTimeMSec();
    float value = 1;
    switch (eyeState) {
        case STATE_INTERVAL:
            if (nextBlinkTime < now) {
                eyeState = STATE_CLOSING;
                stateStartTime = now;
            }
            break;
        case STATE_CLOSING: {
            float t = static_cast<float>(now - stateStartTime) / static_cast<float>(closingMotionMSec);
            if (t >= 1) {
                t = 1;
                eyeState = STATE_CLOSED;
                stateStartTime = now;
            }
            value = 1 - t;
            break;
        }
        case STATE_CLOSED: {
            const float t = static_cast<float>(now - stateStartTime) / static_cast<float>(closedMotionMSec);
            if (t >= 1) {
                eyeState = STATE_OPENING;
                stateStartTime = now;
            }
            value = 0;
            break;
        }
        case STATE_OPENING: {
            float t = static_cast<float>(now - stateStartTime) / static_cast<float>(openingMotionMSec);
            if (t >= 1) {
                t = 1;
                eyeState = STATE_INTERVAL;
                nextBlinkTime = calcNextBlink();
            }
            value = t;
            break;
        }
        default:
            eyeState = STATE_INTERVAL;
            nextBlinkTime = calcNextBlink();
            break;
    }
    if (!closeIfZero) value = -value;
    model->setParamFloat(eyeID_L.c_str(), value, 1.0f);
    model->setParamFloat(eyeID_R.c_str(), value, 1.0f);
}

}  // namespace mesh2d
