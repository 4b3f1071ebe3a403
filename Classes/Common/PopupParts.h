// The pieces every popup of the family is built from: the shade, the frame, the text
// label, the tinted image button and the sound effects; and the two touch listeners
// that screens, lists and tap-blocking layers register instead of building their own:
// one that swallows every touch, one that hands the touches to the node's handlers.
#pragma once

#include <functional>
#include <string>

#include "2d/MenuItem.h"
#include "input/EventListener.h"
#include "json11.hpp"
#include "math/Math.h"

namespace vantor {
class EditBox;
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

/// The sprite of a picture path a server reply names (or one composed from a server value),
/// or null when the path is empty, one the app may not load from outside
/// (Utility::isServerPicturePathAllowed; logged for who), or missing.
vantor::Sprite* serverPicture(const std::string& path, const char* who = "server picture");

/// "init/Common/back_shadow50.png" at scale 10, centred on position (null when the
/// picture is missing).
vantor::Sprite* makeShade(const vantor::Vec2& position);
/// The frame picture at scale 0, centred on position. A picture that does not load
/// gives an empty sprite of fallbackSize, so the popup keeps its layout and hit area.
vantor::Sprite* makeFrame(const std::string& path, const vantor::Size& fallbackSize, const vantor::Vec2& position);
/// The standard popup text: "Helvetica" at size, black, lines centred, with a white
/// outline of width 1 when outlined.
vantor::Label* makeText(const std::string& text, float size, bool outlined);
/// The opening of every text popup: on layer, the frame of path (makeFrame, z 2) and the
/// shade (z 1) at position, and the text (makeText, 27 points, outlined) on the frame 40
/// above its middle. Returns the frame.
vantor::Sprite* addTextFrame(vantor::Node* layer, const std::string& path, const vantor::Size& fallbackSize,
                             const vantor::Vec2& position, const std::string& text);
/// An item of two sprites of one picture, the pressed one tinted (180, 180, 180) when
/// tinted; anchor (0.5, 0) when bottomAnchored.
vantor::MenuItemSprite* makeImageItem(const std::string& path, bool tinted, bool bottomAnchored,
                                      const vantor::MenuCallback& callback);

/// When the server's reply carries an "error_message", shows it in an OK popup on screen at
/// (z, tag), whose OK runs onOk (when set; a screen that cannot go on without the reply
/// closes itself there), and says true; otherwise false.
bool showReplyError(vantor::Node* screen, const json11::Json& reply, int z, int tag,
                    const std::function<void()>& onOk = nullptr);

/// Registers on layer, with its scene-graph priority, a swallowing one-by-one listener
/// whose began claims every touch and runs began (when set) first. Returns it.
vantor::EventListenerTouchOneByOne* swallowAllTouches(
    vantor::Node* layer, const std::function<void()>& began = nullptr,
    const std::function<void(vantor::Touch*, vantor::Event*)>& ended = nullptr);

/// Registers listener on owner with the owner's scene-graph priority. Returns it.
vantor::EventListenerTouchOneByOne* addTouchListener(vantor::EventListenerTouchOneByOne* listener, vantor::Node* owner);

/// Registers on layer, with its scene-graph priority, a one-by-one listener (swallowing
/// unless told otherwise) that hands began, moved, ended and cancelled to the layer's own
/// touch handlers (the popups, overlays, panels, pages and scroll lists that override
/// them; a sprite or node with the same four handlers is served alike). Returns it.
template <class Target>
vantor::EventListenerTouchOneByOne* routeTouchesToLayer(Target* layer, bool swallow = true) {
    auto* listener = vantor::EventListenerTouchOneByOne::forwardingTo(
        layer, &Target::onTouchBegan, &Target::onTouchMoved, &Target::onTouchEnded, &Target::onTouchCancelled);
    listener->setSwallowTouches(swallow);
    return addTouchListener(listener, layer);
}

/// The keyboard-close detector an edit box puts up while it is being edited: in place of
/// owner's child of tag, a layer at z whose listener (swallowing when told) claims the
/// touches claims accepts; when such a touch ends, box's keyboard closes (while the box
/// lives) and the detector goes. Returns the detector.
vantor::Layer* replaceKeyboardCloser(vantor::Node* owner, int z, int tag, vantor::EditBox* box, bool swallow,
                                     const std::function<bool(vantor::Touch*)>& claims);

/// routeTouchesToLayer, unless held still holds a registered listener: a layer that
/// enters again keeps its one listener. held is the layer's own listener field.
template <class Holder, class Target>
void routeTouchesOnce(Holder& held, Target* layer, bool swallow = true) {
    if (held && held->isRegistered()) return;
    held = routeTouchesToLayer(layer, swallow);
}

} // namespace popup_parts
