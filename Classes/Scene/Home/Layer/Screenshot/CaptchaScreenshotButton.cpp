/*
 * Takes a picture of a target node without its unwanted children, saves it and opens the confirm
 * window. A tap runs invisibleDesuseObjects and hands the list of hidden nodes to screenshot,
 * which draws the target into a render texture and starts the save. The rest happens in the save's
 * callback: the nodes are shown again, then come the flash and the window. Each path out of
 * screenshot therefore has to lead to restoreInvisibleObjects, or the target's children would stay
 * hidden.
 */
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotButton.h"

#include <limits>
#include <vector>

#include "2d/RenderTexture.h"
#include "2d/Sprite.h"
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotConfirmLayer.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "renderer/Renderer.h"

CaptchaScreenshotButton* CaptchaScreenshotButton::create(vantor::Node* target, QelVector<vantor::Node*> useObjects,
                                                         TownLayer* townLayer) {
    auto* button = new CaptchaScreenshotButton();
    return vantor::autoreleaseIfInit(button, button->init(target, useObjects, townLayer));
}

bool CaptchaScreenshotButton::init(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* layer) {
    if (!initWithFiles("init/Main/TownMenuLayer/bt_capture.png", "", "", vantor::Widget::TextureResType::LOCAL)) return false;
    if (target == nullptr) {
        QelConsoleUtil::Log("target is null");
        return false;
    }
    QelConsoleUtil::Log("CaptchaScreenshotButton::init()");
    setName("CaptchaScreenshotButton");
    // Only raw pointers to the target and the town are kept here; nothing holds them before a tap,
    // so the caller must keep them alive as long as the button is in use.
    setOnEnterCallback([this, target, useObjects, layer] { setup(target, useObjects, layer); });
    return true;
}

void CaptchaScreenshotButton::setup(vantor::Node* target, QelVector<vantor::Node*> useObjects, TownLayer* layer) {
    townLayer = layer;
    setZoomScale(0);
    addTouchEventListener([this, target, useObjects](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        // Filters out drags. A distance of exactly 30 still counts as a tap.
        if (calculateDistance(getTouchBeganPosition(), getTouchEndPosition()) > 30) return;
        setTouchEnabled(false);
        QelConsoleUtil::Log("タッチ");
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        screenshot(target, invisibleDesuseObjects(target, useObjects));
        setTouchEnabled(true);
    });
}

// Hiding a child hides its whole subtree as well, so a node deeper down stays in the picture only
// if the direct child above it is in useObjects.
QelVector<vantor::Node*> CaptchaScreenshotButton::invisibleDesuseObjects(vantor::Node* target,
                                                                        const QelVector<vantor::Node*>& useObjects) {
    QelVector<vantor::Node*> hidden;
    for (vantor::Node* child : target->getChildren()) {
        if (useObjects.find(child)) continue;
        hidden.insert(child);
        child->setVisible(false);
    }
    return hidden;
}

void CaptchaScreenshotButton::screenshot(vantor::Node* target, QelVector<vantor::Node*> invisibleObjects) {
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    vantor::RenderTexture* texture =
        vantor::RenderTexture::create(static_cast<int>(visible.width), static_cast<int>(visible.height));
    if (texture == nullptr) {
        // Without a texture no save is started and no callback will come, so the children must be
        // shown again here.
        restoreInvisibleObjects(invisibleObjects);
        return;
    }
    texture->setPosition(visible.width / 2, visible.height / 2);
    // The renderer sorts by global z: the start of the capture gets the lowest value and its end,
    // below, the highest, so that what the target draws falls between them.
    texture->setGlobalZOrder(-std::numeric_limits<float>::infinity());
    texture->begin();
    // The logo is stamped on the capture only: it leaves the target as soon as it is drawn.
    vantor::Sprite* logo = vantor::Sprite::create(kLogoPath);
    // Removing the logo from the target drops the target's reference; this one keeps the sprite
    // valid until the method returns.
    const vantor::RefPtr<vantor::Sprite> heldLogo(logo);
    if (logo != nullptr) {
        logo->setAnchorPoint(vantor::Vec2(0, 1));
        logo->setPosition(0, 1280);
        target->addChild(logo, 0);
    }
    // The identity matrix draws the target from the origin, without the transform of its parents.
    target->visit(&vantor::Renderer::instance(), vantor::Mat4(), 0);
    texture->setGlobalZOrder(std::numeric_limits<float>::infinity());
    texture->end();
    // If the logo stayed a child of the target, it would show on the screen too and a further
    // capture would add another one.
    if (logo != nullptr) logo->removeFromParentAndCleanup(true);

    // Everything the callback touches is held until it has run: the scene may let the
    // button, the town or a hidden node go before the end of the frame.
    std::vector<vantor::RefPtr<vantor::Node>> held;
    for (vantor::Node* node : invisibleObjects) held.emplace_back(node);
    const vantor::RefPtr<vantor::Node> heldTarget(target);
    const vantor::RefPtr<CaptchaScreenshotButton> self(this);
    const vantor::RefPtr<vantor::Node> heldTown(townLayer);
    // The callback owns copies of its captures. The plain pointers in invisibleObjects stay valid
    // because held carries a counted reference to each of the same nodes.
    texture->saveToFile(kFileName, true, [held, heldTarget, self, heldTown, invisibleObjects](vantor::RenderTexture* rt,
                                                                                           const std::string& path) {
        // The children come back before the flash is added, so the flash fades over the complete
        // scene, and the flash itself is never in the saved picture.
        restoreInvisibleObjects(invisibleObjects);
        flashEffect(heldTarget.get());
        vantor::Sprite* sprite = rt != nullptr ? rt->getSprite() : nullptr;
        // Without a sprite the texture is null; the confirm window then refuses to be created and
        // none opens, but the scene has been restored by this point.
        self->popupConfirmLayer(sprite != nullptr ? sprite->getTexture() : nullptr, path);
    });
}

void CaptchaScreenshotButton::restoreInvisibleObjects(const QelVector<vantor::Node*>& invisibleObjects) {
    for (vantor::Node* node : invisibleObjects) {
        if (node != nullptr) node->setVisible(true);
    }
}

void CaptchaScreenshotButton::flashEffect(vantor::Node* target) {
    vantor::Sprite* flash = vantor::Sprite::create();
    flash->setTextureRect(vantor::Rect(0, 0, 720, 1280));
    flash->setColor(vantor::Color3B::WHITE);
    // 125 of 255 is about half, so the scene stays visible through the white while the opacity
    // falls to 0.
    flash->setOpacity(125);
    flash->setPosition(360, 640);
    target->addChild(flash, kFlashZ);
    // The flash removes itself after the fade, so the caller has nothing to clean up.
    flash->runAction(vantor::Sequence::create(vantor::FadeTo::create(0.5f, 0), vantor::RemoveSelf::create()));
}

void CaptchaScreenshotButton::popupConfirmLayer(vantor::Texture2D* texture, const std::string& path) {
    // A town that has left its scene has nowhere to show the window.
    vantor::Node* parent = townLayer != nullptr ? townLayer->getParent() : nullptr;
    if (parent == nullptr) return;
    if (CaptchaScreenshotConfirmLayer* window = CaptchaScreenshotConfirmLayer::create(texture, path, townLayer))
        parent->addChild(window, kConfirmZ);
}
