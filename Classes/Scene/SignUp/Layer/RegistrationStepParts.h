// What the sign-up step layers share: finding the scene, the pictures and labels they are
// built from (the white back, the step header and the title bars among them), the button
// sound, the OK popup and their touch listener.
#pragma once

#include <functional>
#include <string>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Scene/SignUp/RegistrationScene.h"
#include "Tools/QELFontUtil.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

namespace registration {

/// The colour of the step titles.
constexpr vantor::Color4B kTitleColor(107, 73, 45, 255);
/// The z of the OK popups of the steps.
constexpr int kPopupZ = 1000000;

inline RegistrationScene* sceneOf(const vantor::Node* layer) {
    return layer ? dynamic_cast<RegistrationScene*>(layer->getParent()) : nullptr;
}

/// True while the scene's current step is name.
inline bool isCurrent(const vantor::Node* layer, const char* name) {
    const RegistrationScene* scene = sceneOf(layer);
    return scene != nullptr && scene->getLayerName() == name;
}

/// A picture centred at position, added at z (with tag unless -1); null when it is missing.
inline vantor::Sprite* addPicture(vantor::Node* parent, const std::string& path, const vantor::Vec2& position, int z,
                                  int tag = -1) {
    vantor::Sprite* sprite = vantor::Sprite::create(path);
    if (sprite == nullptr) return nullptr;
    sprite->setPosition(position);
    if (tag == -1)
        parent->addChild(sprite, z);
    else
        parent->addChild(sprite, z, tag);
    return sprite;
}

inline vantor::Label* addText(vantor::Node* parent, const std::string& text, float size, const vantor::Color4B& color,
                              const vantor::Vec2& position, int z, int tag = -1) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    if (label == nullptr) return nullptr;
    label->setTextColor(color);
    label->setPosition(position);
    if (tag == -1)
        parent->addChild(label, z);
    else
        parent->addChild(label, z, tag);
    return label;
}

/// The white back (z 0) and the step's header "init/Tutorial/step<step>.png" (z 1).
inline void addStepBack(vantor::Node* layer, int step) {
    addPicture(layer, "init/Common/back_white.png", vantor::Vec2(360, 640), 0);
    addPicture(layer, "init/Tutorial/step" + std::to_string(step) + ".png", vantor::Vec2(360, 1150), 1);
}

/// A title bar centred at height y: the bar, its check icon at checkX and the title (z 1).
inline void addTitleBar(vantor::Node* layer, float y, float checkX, const std::string& title) {
    addPicture(layer, "init/Tutorial/bk_title.png", vantor::Vec2(360, y), 1);
    addPicture(layer, "init/Tutorial/icon_check.png", vantor::Vec2(checkX, y), 1);
    addText(layer, title, 30, kTitleColor, vantor::Vec2(360, y), 1);
}

inline void playButtonSound() { vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f); }

/// The server's refusal in an OK popup whose OK does nothing more.
inline void showMessage(vantor::Node* layer, const std::string& text) {
    PopupOk* popup = PopupOk::create();
    if (popup == nullptr) return;
    popup->setPopup(text, [] {}, false);
    layer->addChild(popup, kPopupZ);
}

/// A one-by-one listener, not swallowing, whose begin handler is onBegan (it claims every
/// touch), registered at the layer's scene-graph priority.
inline vantor::EventListenerTouchOneByOne* addTouchListener(vantor::Node* layer,
                                                            std::function<void(vantor::Touch*)> onBegan) {
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [onBegan](vantor::Touch* touch, vantor::Event*) {
        onBegan(touch);
        return true;
    };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    return listener;
}

} // namespace registration
