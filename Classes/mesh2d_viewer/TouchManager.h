// The model viewer's touch tracker: one finger (its point and where it went down), or a
// pinch of two (the scale since the last move, (distance / last distance)^0.75, and the
// shift both fingers share).
#pragma once

class TouchManager {
public:
    TouchManager() {}

    void touchesBegan(float x, float y);
    void touchesMoved(float x, float y);
    void touchesBegan(float x1, float y1, float x2, float y2);
    void touchesMoved(float x1, float y1, float x2, float y2);

    float getX() const { return lastX; }
    float getY() const { return lastY; }
    float getStartX() const { return startX; }
    float getStartY() const { return startY; }
    float getScale() const { return scale; }
    float getDeltaX() const { return deltaX; }
    float getDeltaY() const { return deltaY; }
    bool isSingleTouch() const { return touchSingle; }
    bool isFlickAvailable() const { return flipAvailable; }
    void disableFlick() { flipAvailable = false; }
    // The distance from where the finger went down.
    float getFlickDistance() const;

private:
    static float distance(float x1, float y1, float x2, float y2);
    // The part of two moves along one axis that both share: 0 when they go opposite ways.
    static float commonShift(float v1, float v2);

    float startX = 0, startY = 0;
    float lastX = 0, lastY = 0;
    float lastX1 = 0, lastY1 = 0;
    float lastX2 = 0, lastY2 = 0;
    float lastTouchDistance = -1;
    float deltaX = 0, deltaY = 0;
    float scale = 1;
    bool touchSingle = false;
    bool flipAvailable = false;
};
