// The layer that closes an edit box's keyboard on the first tap outside the input: while a
// box is being edited, its owner holds one such empty layer. The layer's listener claims a
// touch that begins where claims says (outside the input frame, or everywhere); when that
// touch ends the box's keyboard closes and the layer is removed. It swallows the tap or
// lets it reach the buttons below, as asked.
#pragma once

#include <functional>

#include "math/Math.h"

namespace vantor {
class EditBox;
class Layer;
class Node;
}

namespace keyboard_close {

/// True for a touch location the layer claims.
using Claims = std::function<bool(const vantor::Vec2& location)>;

/// Removes owner's child tagged tag and adds a new keyboard-close layer for box at z with
/// that tag; without claims it claims every touch. Returns it.
vantor::Layer* recreateLayer(vantor::Node* owner, vantor::EditBox* box, bool swallow, int z, int tag,
                             Claims claims = nullptr);

} // namespace keyboard_close
