// The small value types that a model file can contain.
#pragma once

#include "memory/LDObject.h"

namespace mesh2d {

// Plain holders for a color, rectangles and points, the latter two in int and float forms, with
// public fields for direct use. Default construction gives zeros, and the other constructors check
// nothing, so a negative width stays negative.
class LDColor : public LDObject {
public:
    LDColor() {}
    // The color is stored unchanged whatever useAlpha says.
    LDColor(int color, bool useAlpha) : color(color) { (void)useAlpha; }
    int color = 0;
};

class LDRect : public LDObject {
public:
    LDRect() {}
    LDRect(int x, int y, int width, int height) : x(x), y(y), width(width), height(height) {}
    int x = 0, y = 0, width = 0, height = 0;
};

class LDRectF : public LDObject {
public:
    LDRectF() {}
    LDRectF(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    float x = 0, y = 0, width = 0, height = 0;
};

class LDPoint : public LDObject {
public:
    LDPoint() {}
    LDPoint(int x, int y) : x(x), y(y) {}
    int x = 0, y = 0;
};

class LDPointF : public LDObject {
public:
    LDPointF() {}
    LDPointF(float x, float y) : x(x), y(y) {}
    float x = 0, y = 0;
};

}  // namespace mesh2d
