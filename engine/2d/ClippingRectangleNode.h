// The rectangle clipping node: its children are drawn only inside a rectangle of its
// own coordinates (a scissor clip of the renderer).
//
// The clipping region is in the node's coordinates; when the node is drawn it is
// carried through the node's world transform (every ancestor's position, anchor and
// scale) and the axis-aligned box around the result is the clip. Clips nest: inside
// another clip the intersection holds. Touches are not clipped.
//
// Without GL nothing is drawn, but the clip is still worked out per draw:
// getLastClipRect() is the world rectangle of the latest draw, for tests. Inside a
// render texture, world means the texture's pixels.
#pragma once

#include "2d/Node.h"

namespace vantor {

class ClippingRectangleNode : public Node {
public:
    /// A node without a region (content size 0, anchor (0, 0)). Autoreleased.
    static ClippingRectangleNode* create();
    /// A node clipping to region.
    static ClippingRectangleNode* create(const Rect& region);

    void setClippingRegion(const Rect& region) { region_ = region; }
    const Rect& getClippingRegion() const { return region_; }
    /// Off: the children draw unclipped.
    void setClippingEnabled(bool enabled) { enabled_ = enabled; }
    bool isClippingEnabled() const { return enabled_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    /// The world rectangle the latest draw clipped to (empty before the first).
    const Rect& getLastClipRect() const { return lastClip_; }
    /// Draws that clipped so far.
    unsigned getClippedDrawCount() const { return clippedDraws_; }

    /// The axis-aligned world box of region under transform.
    static Rect worldRect(const Rect& region, const Mat4& transform);

protected:
    ClippingRectangleNode() = default;

private:
    void openClip(Renderer* renderer, const Rect& worldRect);
    void closeClip(Renderer* renderer);

    Rect region_;
    bool enabled_ = true;
    Rect lastClip_;
    unsigned clippedDraws_ = 0;
};

} // namespace vantor
