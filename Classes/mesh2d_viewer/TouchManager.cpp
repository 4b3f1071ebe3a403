/*
 * Keeps the state of a one-finger drag or a two-finger pinch between touch events. A began call
 * resets the gesture, and each moved call compares with the stored points before overwriting them,
 * so the getters describe the latest move.
 */
#include "mesh2d_viewer/TouchManager.h"

#include <cmath>

float TouchManager::distance(float x1, float y1, float x2, float y2) {
    return std::sqrt((x1 - x2) * (x1 - x2) + (y1 - y2) * (y1 - y2));
}

float TouchManager::commonShift(float v1, float v2) {
    if ((v1 > 0) != (v2 > 0)) return 0;
    // Moves of 5 and 3 share 3, moves of -5 and -3 share -3, and 5 with -3 share nothing.
    const float sign = v1 > 0 ? 1.0f : -1.0f;
    return sign * std::fmin(std::fabs(v1), std::fabs(v2));
}

void TouchManager::touchesBegan(float x, float y) {
    lastX = startX = x;
    lastY = startY = y;
    lastTouchDistance = -1;
    scale = 1;
    deltaX = deltaY = 0;
    flipAvailable = true;
    touchSingle = true;
}

void TouchManager::touchesMoved(float x, float y) {
    lastX = x;
    lastY = y;
    // A distance of -1 means there is no pinch to compare with, so the next two-finger move starts
    // at scale 1.
    lastTouchDistance = -1;
    touchSingle = true;
}

void TouchManager::touchesBegan(float x1, float y1, float x2, float y2) {
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    lastX = startX = cx;
    lastY = startY = cy;
    lastX1 = x1;
    lastY1 = y1;
    lastX2 = x2;
    lastY2 = y2;
    lastTouchDistance = distance(x1, y1, x2, y2);
    scale = 1;
    deltaX = deltaY = 0;
    flipAvailable = true;
    touchSingle = false;
}

void TouchManager::touchesMoved(float x1, float y1, float x2, float y2) {
    const float d = distance(x1, y1, x2, y2);
    // The check also keeps a zero distance out of the division. Going from 100 to 200 apart gives
    // 2^0.75, about 1.68.
    if (lastTouchDistance > 0) {
        scale = std::pow(d / lastTouchDistance, 0.75f);
        deltaX = commonShift(x1 - lastX1, x2 - lastX2);
        deltaY = commonShift(y1 - lastY1, y2 - lastY2);
    } else {
        scale = 1;
        deltaX = deltaY = 0;
    }
    lastX = (x1 + x2) / 2;
    lastY = (y1 + y2) / 2;
    lastX1 = x1;
    lastY1 = y1;
    lastX2 = x2;
    lastY2 = y2;
    lastTouchDistance = d;
    flipAvailable = false;
    touchSingle = false;
}

float TouchManager::getFlickDistance() const { return distance(startX, startY, lastX, lastY); }
