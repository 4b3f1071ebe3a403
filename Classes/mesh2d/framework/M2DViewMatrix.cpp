/*
 * Limits pans and zooms before multiplying them into the inherited matrix. Only panning checks the
 * edges; a zoom checks just the scale limits.
 */
#include "framework/M2DViewMatrix.h"

namespace mesh2d {
namespace framework {

void M2DViewMatrix::setScreenRect(float left, float right, float bottom, float top) {
    screenLeft = left;
    screenRight = right;
    screenBottom = bottom;
    screenTop = top;
}

void M2DViewMatrix::setMaxScreenRect(float left, float right, float bottom, float top) {
    maxLeft = left;
    maxRight = right;
    maxBottom = bottom;
    maxTop = top;
}

void M2DViewMatrix::adjustTranslate(float shiftX, float shiftY) {
    // With scale 2, maxLeft -1, no translation and screenLeft -1, the left edge lies at -2, so a
    // shift of 1.5 is cut to 1. The right edge is tested with the cut shift and wins if both fail.
    if (tr[0] * maxLeft + tr[12] + shiftX > screenLeft) shiftX = screenLeft - tr[0] * maxLeft - tr[12];
    if (tr[0] * maxRight + tr[12] + shiftX < screenRight) shiftX = screenRight - tr[0] * maxRight - tr[12];
    if (tr[5] * maxTop + tr[13] + shiftY < screenTop) shiftY = screenTop - tr[5] * maxTop - tr[13];
    if (tr[5] * maxBottom + tr[13] + shiftY > screenBottom) shiftY = screenBottom - tr[5] * maxBottom - tr[13];
    multTranslate(shiftX, shiftY);
}

void M2DViewMatrix::adjustScale(float centerX, float centerY, float scale) {
    const float target = tr[0] * scale;
    // The x scale stands for both axes, and testing it above 0 avoids dividing by zero. At scale
    // 1.5 with maximum 2, a zoom of 2 becomes 1.333.
    if (target < minScale && tr[0] > 0) {
        scale = minScale / tr[0];
    } else if (target > maxScale && tr[0] > 0) {
        scale = maxScale / tr[0];
    }
    M2DMatrix44 zoom;
    zoom.multTranslate(-centerX, -centerY);
    zoom.multScale(scale, scale);
    zoom.multTranslate(centerX, centerY);
    append(zoom);
}

}  // namespace framework
}  // namespace mesh2d
