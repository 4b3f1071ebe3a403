// The matrix that maps a model's canvas units into the view, sized and placed by the
// "layout" values of its settings file. The y axis is flipped: canvas y grows downward,
// view y upward. A new model matrix shows the canvas 2 units wide (or, for a canvas wider
// than high, 2 * height / width units high) centred on (0, 0).
#pragma once

#include <map>
#include <string>

#include "framework/M2DMatrix44.h"

namespace mesh2d {
namespace framework {

class M2DModelMatrix : public M2DMatrix44 {
public:
    M2DModelMatrix(float width, float height);
    ~M2DModelMatrix() override {}

    // The canvas this wide (or high) in view units, keeping its aspect.
    void setWidth(float w);
    void setHeight(float h);
    // Edges and centre of the canvas at a view position.
    void setX(float x) { translateX(x); }
    void setY(float y) { translateY(y); }
    void left(float x) { translateX(x); }
    void top(float y) { translateY(y); }
    void right(float x);
    void bottom(float y);
    void centerX(float x);
    void centerY(float y);
    void setCenterPosition(float x, float y);
    // Applies "width" and "height" first, then the positions ("x", "y", "center_x",
    // "center_y", "top", "bottom", "left", "right"), each pass in key order.
    void setupLayout(const std::map<std::string, float>& layout);

    float getCanvasWidth() const { return width; }
    float getCanvasHeight() const { return height; }

private:
    float width;
    float height;
};

}  // namespace framework
}  // namespace mesh2d
