// The pieces every popup of the family is built from: the shade, the frame, the text
// label, the tinted image button, the sound effects and the touch listener that
// swallows every touch. Internal to the popups.
#pragma once

#include <functional>
#include <string>

#include "2d/MenuItem.h"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Label;
class Layer;
class Node;
class Sprite;
class Touch;
class Event;
}

namespace popup_parts {

/// The popup centre in the design space.
const vantor::Vec2 kCentre(360.f, 640.f);

/// Plays a sound effect (no loop, pitch 1, pan 0, gain 1).
void playSound(const char* path);
constexpr const char* kPopupSound = "init/SE/popup.mp3";
constexpr const char* kButtonSound = "init/SE/button.mp3";

/// "init/Common/back_shadow50.png" at scale 10, centred on position (null when the
/// picture is missing).
vantor::Sprite* makeShade(const vantor::Vec2& position);
/// The frame picture at scale 0, centred on position. A picture that does not load
/// gives an empty sprite of fallbackSize, so the popup keeps its layout and hit area.
vantor::Sprite* makeFrame(const std::string& path, const vantor::Size& fallbackSize, const vantor::Vec2& position);
/// The standard popup text: "Helvetica" at size, black, lines centred, with a white
/// outline of width 1 when outlined.
vantor::Label* makeText(const std::string& text, float size, bool outlined);
/// An item of two sprites of one picture, the pressed one tinted (180, 180, 180) when
/// tinted; anchor (0.5, 0) when bottomAnchored.
vantor::MenuItemSprite* makeImageItem(const std::string& path, bool tinted, bool bottomAnchored,
                                      const vantor::MenuCallback& callback);

/// Registers on layer, with its scene-graph priority, a swallowing one-by-one listener
/// whose began claims every touch and runs began (when set) first. Returns it.
vantor::EventListenerTouchOneByOne* swallowAllTouches(
    vantor::Node* layer, const std::function<void()>& began = nullptr,
    const std::function<void(vantor::Touch*, vantor::Event*)>& ended = nullptr);

/// Registers on layer, with its scene-graph priority, a one-by-one listener (swallowing
/// unless told otherwise) that hands began, moved, ended and cancelled to the layer's own
/// touch handlers (the popups, overlays, panels and pages that override them). Returns it.
vantor::EventListenerTouchOneByOne* routeTouchesToLayer(vantor::Layer* layer, bool swallow = true);

} // namespace popup_parts
