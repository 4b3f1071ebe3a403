/*
 * Supplies the building blocks the popups and lists share, as free functions that keep no state. A
 * text popup goes through addTextFrame, which joins makeFrame, makeShade and makeText; the frame
 * comes back at scale 0, so the caller has to run the action that makes it grow. Listeners end in
 * addTouchListener, which ties them to a node's place in the scene graph. showReplyError goes one
 * step further and puts up a complete PopupOk.
 */
#include "Common/PopupParts.h"

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Node.h"
#include "2d/Sprite.h"
#include "Common/PopupOk.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ui/EditBox.h"

namespace popup_parts {

void playSound(const char* path) { vantor::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f); }

vantor::Sprite* serverPicture(const std::string& path, const char* who) {
    if (path.empty()) return nullptr;
    // Checked before the sprite is created, so a refused path never reaches the loader. An empty
    // path has already returned without a log line.
    if (!Utility::isServerPicturePathAllowed(path)) {
        QelConsoleUtil::Log("%s: refused picture path %s", who, path.c_str());
        return nullptr;
    }
    return vantor::Sprite::create(path);
}

vantor::Sprite* makeShade(const vantor::Vec2& position) {
    vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow50.png");
    if (shade == nullptr) return nullptr;
    shade->setScale(10.f);
    shade->setPosition(position);
    return shade;
}

vantor::Sprite* makeFrame(const std::string& path, const vantor::Size& fallbackSize, const vantor::Vec2& position) {
    vantor::Sprite* frame = vantor::Sprite::create(path);
    if (frame == nullptr) {
        frame = vantor::Sprite::create();
        frame->setContentSize(fallbackSize);
        frame->setOpacity(0);
    }
    frame->setScale(0.f);
    frame->setPosition(position);
    return frame;
}

vantor::Label* makeText(const std::string& text, float size, bool outlined) {
    vantor::Label* label = QELFontUtil::createWithTTFBySystemFontArgument(text, "Helvetica", size);
    label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    if (outlined) label->enableOutline(vantor::Color4B(255, 255, 255, 255), 1);
    label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    return label;
}

vantor::Sprite* addTextFrame(vantor::Node* layer, const std::string& path, const vantor::Size& fallbackSize,
                             const vantor::Vec2& position, const std::string& text) {
    vantor::Sprite* frame = makeFrame(path, fallbackSize, position);
    layer->addChild(frame, 2);
    // A missing shade picture leaves the popup undimmed but otherwise complete. The z values
    // decide the drawing order, so the shade lies under the frame although it is added later.
    if (vantor::Sprite* shade = makeShade(position)) layer->addChild(shade, 1);
    const vantor::Size frameSize = frame->getContentSize();
    vantor::Label* label = makeText(text, 27, true);
    // On a 620 x 300 frame this is (310, 190), which leaves room for the button at the lower edge.
    label->setPosition(frameSize.width / 2, frameSize.height / 2 + 40);
    frame->addChild(label, 1);
    return frame;
}

vantor::MenuItemSprite* makeImageItem(const std::string& path, bool tinted, bool bottomAnchored,
                                      const vantor::MenuCallback& callback) {
    // One sprite for each state, because a node can have only one parent and the tint must not
    // touch the normal picture.
    vantor::Sprite* normal = vantor::Sprite::create(path);
    vantor::Sprite* pressed = vantor::Sprite::create(path);
    if (pressed != nullptr && tinted) pressed->setColor(vantor::Color3B(180, 180, 180));
    if (normal == nullptr) normal = vantor::Sprite::create();  // keeps the item (and its menu) in place
    vantor::MenuItemSprite* item = vantor::MenuItemSprite::create(normal, pressed, callback);
    if (bottomAnchored) item->setAnchorPoint(vantor::Vec2(0.5f, 0.f));
    return item;
}

bool showReplyError(vantor::Node* screen, const json11::Json& reply, int z, int tag, const std::function<void()>& onOk) {
    // string_value gives an empty string when the key is absent or holds something other than a
    // string, so such replies count as carrying no error.
    const std::string error = reply["error_message"].string_value();
    if (error.empty()) return false;
    PopupOk* popup = PopupOk::create();
    popup->setPopup(error, onOk, false);
    screen->addChild(popup, z, tag);
    return true;
}

vantor::EventListenerTouchOneByOne* swallowAllTouches(vantor::Node* layer, const std::function<void()>& began,
                                                      const std::function<void(vantor::Touch*, vantor::Event*)>& ended) {
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [began](vantor::Touch*, vantor::Event*) {
        // The closure holds its own copy of began. Returning true claims the touch, without which
        // no ended event would follow.
        if (began) began();
        return true;
    };
    if (ended) listener->onTouchEnded = ended;
    return addTouchListener(listener, layer);
}

vantor::EventListenerTouchOneByOne* addTouchListener(vantor::EventListenerTouchOneByOne* listener, vantor::Node* owner) {
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, owner);
    return listener;
}

vantor::Layer* replaceKeyboardCloser(vantor::Node* owner, int z, int tag, vantor::EditBox* box, bool swallow,
                                     const std::function<bool(vantor::Touch*)>& claims) {
    // Clears the tag first, so that starting to edit again replaces the earlier detector instead
    // of stacking a second one.
    owner->removeChildByTag(tag);
    vantor::Layer* detector = vantor::Layer::create();
    // The box can be destroyed while the detector waits for a touch, so the closure holds it
    // weakly and looks it up when the touch ends.
    vantor::WeakRef<vantor::EditBox> weakBox(box);
    vantor::WeakRef<vantor::Layer> self(detector);
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    // claims is called without a check, so it must be a callable.
    listener->onTouchBegan = [claims](vantor::Touch* touch, vantor::Event*) { return claims(touch); };
    listener->onTouchEnded = [weakBox, self](vantor::Touch*, vantor::Event*) {
        if (vantor::EditBox* edit = weakBox.get()) edit->closeKeyboard();
        // Looked up only after closeKeyboard has returned, in case closing the keyboard has
        // already taken the detector away.
        if (vantor::Layer* layer = self.get()) layer->removeFromParent();
    };
    addTouchListener(listener, detector);
    owner->addChild(detector, z, tag);
    return detector;
}

} // namespace popup_parts
