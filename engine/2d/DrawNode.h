// The draw node: shapes made of coloured triangles, drawn with the node's transform.
//
// Shapes are kept until clear() and drawn every frame in the order they were added.
// A segment is a band of width 2 x radius from one point to the other with round ends
// (a disc when both points are the same); its triangles are in getTriangles(), in the
// node's own coordinates, so what is drawn can be checked without GL.
//
// Colours are straight (not premultiplied) RGBA in 0..1, blended as straight alpha
// would look: the draw premultiplies them. The line width is that of hairline shapes;
// segments carry their own radius.
#pragma once

#include <vector>

#include "2d/Node.h"

namespace vantor {

class DrawNode : public Node {
public:
    /// One filled triangle in node coordinates.
    struct Triangle {
        Vec2 a, b, c;
        Color4F color;
    };

    /// An empty draw node (content size 0, anchor (0, 0)). Autoreleased.
    static DrawNode* create(float defaultLineWidth = 2.f);
    virtual bool initWithLineWidth(float lineWidth);

    /// A segment from from to to, radius wide on each side, with round ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    /// Drops every shape.
    void clear();

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    /// Every triangle of the shapes drawn so far, in drawing order.
    const std::vector<Triangle>& getTriangles() const { return triangles_; }
    /// The segments drawn so far (one entry per drawSegment call).
    size_t getSegmentCount() const { return segmentCount_; }

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    DrawNode() = default;

private:
    void addDisc(const Vec2& centre, float radius, const Color4F& color);
    void addCap(const Vec2& centre, const Vec2& outward, float radius, const Color4F& color);
    void queueTriangles(Renderer* renderer, const Mat4& transform);

    std::vector<Triangle> triangles_;
    size_t segmentCount_ = 0;
    float lineWidth_ = 2.f;
    BlendFunc blend_ = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace vantor
