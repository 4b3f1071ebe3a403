// What the coin store's stage popups (last month's bonus, stage progress, stage-up, stage
// reward) share: the shade and the growing frame, labels in the popups' one style, the
// two-colour message strip, and the buttons that act on a release less than 50 points
// from where the touch began. Texts go onto the labels as received ("¥n" included).
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class Button;
class Label;
class Sprite;
}  // namespace vantor

namespace stagepopup {

/// The distance from touch-down under which a release is a tap.
constexpr float kTapDistance = 50.f;
constexpr float kOpenSeconds = 0.1f;
constexpr float kCloseFadeSeconds = 0.15f;

/// The shade (z 0, tag 0) and the frame picture at scale 0 (z 1, tag 1) at (360, 640);
/// gives the frame, or null when its picture is missing.
vantor::Sprite* addShadeAndFrame(vantor::Layer* layer, const std::string& framePicture);
/// The frame grows to scale 1 in 0.1 s.
void runActionPopup(vantor::Node* frame);
/// A "Helvetica" 27 label with a white outline of width 1, centred text.
vantor::Label* messageLabel(const std::string& text, const vantor::Color4B& colour);
/// Two labels on one baseline, first red and second black, in a sprite whose content
/// size is their summed width by the larger height (drawn centred on its position).
vantor::Sprite* createCompositionMessageSprite(const std::string& first, const std::string& second);
/// An image button (no pressed or disabled picture, no zoom) that runs onTap when a touch
/// ends on it less than 50 points from where it began (onTap plays the sound: a tap that
/// is refused, say during a close, plays none).
vantor::Button* tapButton(const std::string& picture, std::function<void()> onTap);
/// Whether a release at end counts as a tap of a touch that began at began.
bool isTap(const vantor::Vec2& began, const vantor::Vec2& end);
void playButtonSound();
/// The close: the layer fades out in 0.15 s, then onClose, then it leaves its parent.
void runClose(vantor::Layer* layer, const std::function<void()>& onClose);

}  // namespace stagepopup
