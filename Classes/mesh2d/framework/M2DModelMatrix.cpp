/*
 * Sizes and places a model's canvas by writing scale and translation straight into the matrix. The
 * edge and centre methods compute the translation from the current scale, so the size must be set
 * before the position.
 */
#include "framework/M2DModelMatrix.h"

namespace mesh2d {
namespace framework {

M2DModelMatrix::M2DModelMatrix(float w, float h) : width(w), height(h) {
    if (w > h) {
        setHeight(h / w);
    } else {
        setWidth(2);
    }
    centerX(0);
    centerY(0);
}

void M2DModelMatrix::setWidth(float w) {
    // A canvas 400 wide shown 2 wide gives 0.005, and -0.005 for y.
    const float s = w / width;
    scale(s, -s);
}

void M2DModelMatrix::setHeight(float h) {
    const float s = h / height;
    scale(s, -s);
}

void M2DModelMatrix::right(float x) { translateX(x - width * getScaleX()); }
// The y scale is negative, so this adds the shown height: height 600 at -0.005 and y -1.5 give a
// translation of 1.5.
void M2DModelMatrix::bottom(float y) { translateY(y - height * getScaleY()); }
void M2DModelMatrix::centerX(float x) { translateX(x - width * getScaleX() / 2); }
void M2DModelMatrix::centerY(float y) { translateY(y - height * getScaleY() / 2); }

void M2DModelMatrix::setCenterPosition(float x, float y) {
    centerX(x);
    centerY(y);
}

void M2DModelMatrix::setupLayout(const std::map<std::string, float>& layout) {
    // Map order puts "height" before "width", so width decides when both are given.
    for (const auto& e : layout) {
        if (e.first == "width") {
            setWidth(e.second);
        } else if (e.first == "height") {
            setHeight(e.second);
        }
    }
    for (const auto& e : layout) {
        const std::string& key = e.first;
        const float v = e.second;
        if (key == "x") {
            setX(v);
        } else if (key == "y") {
            setY(v);
        } else if (key == "center_x") {
            centerX(v);
        } else if (key == "center_y") {
            centerY(v);
        } else if (key == "top") {
            top(v);
        } else if (key == "bottom") {
            bottom(v);
        } else if (key == "left") {
            left(v);
        } else if (key == "right") {
            right(v);
        }
    }
}

}  // namespace framework
}  // namespace mesh2d
