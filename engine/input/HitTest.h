// The hit rules of the engine's own widgets (menus and their items; the button,
// slider, scroll view and edit box use them too):
//  - the point lies in the node's content box as it appears in the world (every
//    ancestor's position, anchor, scale and rotation applied; the box's axis-aligned
//    world rectangle, edges included); a box collapsed by a scale of 0 anywhere in the
//    chain is hit by nothing;
//  - the node and every ancestor are visible;
//  - (enabled is each widget's own flag, tested by the widget).
// Clipping by an enclosing scroll view or clipping node is not applied.
#pragma once

#include "math/Math.h"

namespace vantor {

class Node;

/// The axis-aligned world rectangle of node's content box.
Rect worldContentRect(const Node* node);
/// True when worldPoint lies in node's world content rectangle and that rectangle is
/// not empty.
bool isPointInContentBox(const Node* node, const Vec2& worldPoint);
/// True when node and all its ancestors are visible.
bool isVisibleInTree(const Node* node);
/// Both of the above.
bool hitTestWidget(const Node* node, const Vec2& worldPoint);

} // namespace vantor
