// The maker's own actions: anchor-point moves and a texture swap.
//
// AnchorPointMoveBy changes a node's anchor point (normalised units: (0, 0) the
// bottom-left corner of its box, (1, 1) the top-right) by a delta over a duration. It
// adds up with other actions that change the same anchor at the same time: each step
// applies only its own share on top of where the anchor is now.
// AnchorPointMoveTo moves the anchor to an end value; its delta is taken when it
// starts, so a clone started on another node moves that node to the same end. It
// cannot be reversed (reverse() logs the engine assertion and gives null).
// Both can be wrapped in the engine's easing actions.
//
// ChangeTexture is an instant action that shows a picture file on its target sprite.
#pragma once

#include <string>

#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "math/Math.h"

class AnchorPointMoveBy : public vantor::ActionInterval {
public:
    /// Null when initialisation fails.
    static AnchorPointMoveBy* create(float duration, const vantor::Vec2& delta);
    bool initWithDuration(float duration, const vantor::Vec2& delta);

    AnchorPointMoveBy* clone() const override;
    /// A move by -delta over the same duration.
    AnchorPointMoveBy* reverse() const override;
    void startWithTarget(vantor::Node* target) override;
    void update(float t) override;

protected:
    AnchorPointMoveBy() = default;

    vantor::Vec2 _delta;
    vantor::Vec2 _start_anchor;
    vantor::Vec2 _previous_anchor;
};

class AnchorPointMoveTo : public AnchorPointMoveBy {
public:
    static AnchorPointMoveTo* create(float duration, const vantor::Vec2& endAnchor);
    bool initWithDuration(float duration, const vantor::Vec2& endAnchor);

    AnchorPointMoveTo* clone() const override;
    /// Not supported: logs "reverse() not supported in AnchorPointMoveTo" as an engine
    /// assertion and gives null.
    AnchorPointMoveBy* reverse() const override;
    void startWithTarget(vantor::Node* target) override;

protected:
    AnchorPointMoveTo() = default;

    vantor::Vec2 _end_anchor;
};

class ChangeTexture : public vantor::ActionInstant {
public:
    static ChangeTexture* create(const std::string& imagePath);
    bool initWithChangeTexture(const std::string& imagePath);

    ChangeTexture* clone() const override;
    /// Sets the target sprite's texture from the path (a target that is no sprite is left alone).
    void update(float t) override;

protected:
    ChangeTexture() = default;

    std::string _image_path;
};
