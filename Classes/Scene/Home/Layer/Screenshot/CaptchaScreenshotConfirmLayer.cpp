/*
 * Shows the finished capture on a card with share buttons and a cancel button, and blocks the
 * screen below until it is cancelled. init only checks the texture and stores what is needed;
 * setup builds the shade, the card and the share window when the layer enters the scene. The
 * texture is used for the card alone, while the share buttons work from the saved file's path.
 * Cancel is the one way out offered here: it lets the town check its events and then removes the
 * layer.
 */
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotConfirmLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Share/ShareFacebookButton.h"
#include "Scene/Common/Layer/Share/ShareLineButton.h"
#include "Scene/Common/Layer/Share/ShareOtherButton.h"
#include "Scene/Common/Layer/Share/ShareTwitterButton.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "image/Texture2D.h"
#include "platform/AppSettings.h"
#include "ui/Button.h"

CaptchaScreenshotConfirmLayer* CaptchaScreenshotConfirmLayer::create(vantor::Texture2D* texture, std::string path,
                                                                     TownLayer* townLayer) {
    auto* layer = new CaptchaScreenshotConfirmLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(texture, std::move(path), townLayer));
}

bool CaptchaScreenshotConfirmLayer::init(vantor::Texture2D* texture, std::string path, TownLayer* townLayer) {
    if (!Layer::init()) return false;
    initEventListener();
    // A missing texture makes init fail, so create gives null and the caller adds no window.
    if (texture == nullptr) {
        QelConsoleUtil::Log("target is null");
        return false;
    }
    QelConsoleUtil::Log("CaptchaScreenshotConfirmLayer::init()");
    setName("CaptchaScreenshotConfirmLayer");
    // The capture's texture lives as long as the window may be built from it.
    const vantor::RefPtr<vantor::Texture2D> held(texture);
    // The path is copied and the texture held, but townLayer is a plain pointer: the town must
    // live as long as this window can be cancelled.
    setOnEnterCallback([this, held, path, townLayer] { setup(held.get(), path, townLayer); });
    return true;
}

void CaptchaScreenshotConfirmLayer::initEventListener() { popup_parts::swallowAllTouches(this); }

void CaptchaScreenshotConfirmLayer::setup(vantor::Texture2D* texture, const std::string& path, TownLayer* layer) {
    townLayer = layer;
    createBackground();
    createScreenshotSprite(texture);
    createShareButtonWindow(path);
}

void CaptchaScreenshotConfirmLayer::createBackground() {
    vantor::Sprite* shade = vantor::Sprite::create();
    shade->setTextureRect(vantor::Rect(0, 0, 720, 1280));
    shade->setColor(vantor::Color3B::BLACK);
    shade->setOpacity(128);
    shade->setPosition(360, 640);
    addChild(shade, 0, kBackgroundTag);
}

void CaptchaScreenshotConfirmLayer::createScreenshotSprite(vantor::Texture2D* texture) {
    vantor::Sprite* capture = vantor::Sprite::createWithTexture(texture);
    // Without a sprite there is no card, but setup goes on to the share window, so cancel can
    // still be reached.
    if (capture == nullptr) return;
    capture->setAnchorPoint(vantor::Vec2(0, 0));
    capture->setPosition(kMargin, kMargin);
    // Render textures come out upside down.
    capture->setFlippedY(true);
    const vantor::Size size = capture->getContentSize();
    vantor::Sprite* card = vantor::Sprite::create();
    // The margin is counted on both sides: a capture of 720 x 1280 gives a card of 740 x 1300, and
    // the capture at (10, 10) leaves an even white border.
    card->setTextureRect(vantor::Rect(0, 0, size.width + kMargin * 2, size.height + kMargin * 2));
    card->setColor(vantor::Color3B::WHITE);
    card->setPosition(360, 640);
    addChild(card, 1, kCardTag);
    card->addChild(capture);
    // Both actions run at the same time with the same length and easing. The capture is the card's
    // child and shrinks with it: 740 x 1300 ends at about 466 x 819.
    card->runAction(vantor::EaseExponentialOut::create(vantor::ScaleTo::create(0.5f, 0.63f)));
    card->runAction(vantor::EaseExponentialOut::create(vantor::MoveTo::create(0.5f, vantor::Vec2(360, 800))));
}

void CaptchaScreenshotConfirmLayer::createShareButtonWindow(const std::string& path) {
    vantor::Sprite* frame = vantor::Sprite::create("init/Common/Share/fl_700_346.png");
    // An empty sprite stands in for a missing frame picture, because the buttons need a parent;
    // without cancel the window would swallow touches with no way to close it.
    if (frame == nullptr) frame = vantor::Sprite::create();
    frame->setPosition(360, 200);
    addChild(frame, 3, kFrameTag);

    const std::string site = AppSettings::getWebSiteUrl();
    // The order matches xs below, entry by entry. A button that could not be created is skipped
    // and leaves its place empty, so the others do not move.
    vantor::Node* buttons[] = {
        ShareOtherButton::create(kMessage, site, path, "init/Common/Share/110/bt2.png"),
        ShareFacebookButton::createWithImage(kEventType, kMessage, site, path, "init/Common/Share/110/bt3.png"),
        ShareTwitterButton::create(kEventType, kMessage, site, path, "init/Common/Share/110/bt4.png"),
        ShareLineButton::createWithImage(kEventType, path, "init/Common/Share/110/bt1.png"),
    };
    const float xs[] = {170, 290, 410, 530};
    for (int i = 0; i < 4; ++i) {
        if (buttons[i] == nullptr) continue;
        buttons[i]->setPosition(xs[i], 188);
        frame->addChild(buttons[i], 4, kButtonTag);
    }

    vantor::Button* cancel = vantor::Button::create("init/Common/bt_cancel.png", "", "", vantor::Widget::TextureResType::LOCAL);
    cancel->setName("CancelButton");
    // Positions on the frame count from its lower left corner, so half its width centres the
    // button whatever the picture's size.
    cancel->setPosition(frame->getContentSize().width / 2, 80);
    cancel->setSwallowTouches(false);
    cancel->setZoomScale(0);
    // The handler belongs to the button, so it captures a plain pointer; a counted reference to
    // the button would keep it alive through its own handler.
    cancel->addTouchEventListener([this, cancel](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED) return;
        if (calculateDistance(cancel->getTouchBeganPosition(), cancel->getTouchEndPosition()) > 30) return;
        QelConsoleUtil::Log("タッチ");
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
        if (townLayer != nullptr) townLayer->checkEventClear();
        // This comes last because it can destroy the layer, the button and this handler; no member
        // may be used after it.
        removeFromParentAndCleanup(true);
    });
    frame->addChild(cancel, 4, kButtonTag);
    // Not a counted reference: the frame owns the button, and the pointer is good only while the
    // frame holds it.
    _cancel_button = cancel;
}

// Null until setup has run, and also when the capture's sprite could not be made.
vantor::Sprite* CaptchaScreenshotConfirmLayer::getCard() const { return dynamic_cast<vantor::Sprite*>(getChildByTag(kCardTag)); }

// Null only while setup has not yet built the window, since even a missing picture leaves a sprite
// under this tag.
vantor::Sprite* CaptchaScreenshotConfirmLayer::getFrame() const { return dynamic_cast<vantor::Sprite*>(getChildByTag(kFrameTag)); }
