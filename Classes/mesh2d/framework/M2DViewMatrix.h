// The view (camera) matrix: zoom between a minimum and a maximum scale, and panning that
// keeps the maximum rectangle (the area that may be shown) covering the screen rectangle.
#pragma once

#include "framework/M2DMatrix44.h"

namespace mesh2d {
namespace framework {

class M2DViewMatrix : public M2DMatrix44 {
public:
    M2DViewMatrix() {}
    ~M2DViewMatrix() override {}

    void setMaxScale(float s) { maxScale = s; }
    void setMinScale(float s) { minScale = s; }
    float getMaxScale() const { return maxScale; }
    float getMinScale() const { return minScale; }
    // Note the order: bottom before top.
    void setScreenRect(float left, float right, float bottom, float top);
    void setMaxScreenRect(float left, float right, float bottom, float top);
    float getScreenLeft() const { return screenLeft; }
    float getScreenRight() const { return screenRight; }
    float getScreenTop() const { return screenTop; }
    float getScreenBottom() const { return screenBottom; }

    // Pans by the shift, cut where an edge of the maximum rectangle meets the screen's.
    void adjustTranslate(float shiftX, float shiftY);
    // Zooms by scale about (centerX, centerY), cut at the scale limits.
    void adjustScale(float centerX, float centerY, float scale);

private:
    float maxScale = 0, minScale = 0;
    float screenLeft = 0, screenRight = 0, screenTop = 0, screenBottom = 0;
    float maxLeft = 0, maxRight = 0, maxTop = 0, maxBottom = 0;
};

}  // namespace framework
}  // namespace mesh2d
