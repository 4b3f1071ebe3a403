/*
 * Builds the announcement of a newly reached stage from the data it is given, and closes it again.
 * Construction waits until the layer enters the scene: the shade and frame come first, the
 * contents are then placed on the frame, which is looked up by its tag, and the opening animation
 * runs last. A tap on OK leads to close(), which hands the layer and the stored callback to the
 * shared closing helper.
 */
#include "Scene/Common/Layer/Shop/StageUpPopupLayer.h"

#include <utility>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/Shop/StagePopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "ui/Button.h"

StageUpPopupLayer* StageUpPopupLayer::create(const json11::Json& data, CloseCallback onClose) {
    auto* layer = new StageUpPopupLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(data, std::move(onClose)));
}

bool StageUpPopupLayer::init(const json11::Json& data, CloseCallback onClose) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("StageUpPopupLayer::init()");
    popup_parts::swallowAllTouches(this);
    _on_close = std::move(onClose);
    // The lambda keeps its own copy of data, because the caller's reference need not last until
    // the layer enters. The frame test stops a second entry from building the contents again.
    setOnEnterCallback([this, data] {
        if (getFrame() == nullptr) setup(data);
    });
    return true;
}

void StageUpPopupLayer::setup(const json11::Json& data) {
    stagepopup::addShadeAndFrame(this, "init/Common/popup_620_600.png");
    createStaticNodes(data);
    runActionPopup();
}

void StageUpPopupLayer::createStaticNodes(const json11::Json& data) {
    vantor::Node* frame = getFrame();
    if (frame == nullptr) return;
    const vantor::Size size = frame->getContentSize();
    const float w = size.width;
    vantor::Button* ok = stagepopup::tapButton("init/Common/bt_ok.png", [this] { close(); });
    ok->setPosition(w / 2, 85.f);
    frame->addChild(ok, kOkTag, kOkTag);
    if (vantor::Sprite* bar = vantor::Sprite::create("init/Purchase/Common/popup_title_bar_month_stage.png")) {
        // The anchor is the middle of the bar's top edge, so placing it at the frame's full height
        // sets the bar flush with the top: in a frame 600 high, its upper edge lies at y 600.
        bar->setAnchorPoint(vantor::Vec2(0.5f, 1.f));
        bar->setPosition(w / 2, size.height);
        frame->addChild(bar, 1, 1);
    }
    if (vantor::Sprite* headline = vantor::Sprite::create("init/Purchase/StageUpPopupLayer/stage_up.png")) {
        headline->setPosition(w / 2, 440.f);
        frame->addChild(headline, 2, 2);
    }
    // A missing key reads as an empty string in json11. If no sprite results, the medal is left
    // out and the rest of the popup is still built.
    if (vantor::Sprite* medal = vantor::Sprite::create(data["stage_medal_image_path"].string_value())) {
        medal->setPosition(w / 2, 300.f);
        frame->addChild(medal, kMedalTag, kMedalTag);
    }
    vantor::Label* first = stagepopup::messageLabel(data["message1"].string_value(), vantor::Color4B::BLACK);
    first->setPosition(w / 2, 177.f);
    frame->addChild(first, kMessage1Tag, kMessage1Tag);
    vantor::Sprite* strip =
        createCompositionMessageSprite(data["message2"].string_value(), data["message3"].string_value());
    strip->setPosition(w / 2, 147.f);
    frame->addChild(strip, kStripTag, kStripTag);
}

vantor::Sprite* StageUpPopupLayer::createCompositionMessageSprite(const std::string& first, const std::string& second) {
    return stagepopup::createCompositionMessageSprite(first, second);
}

void StageUpPopupLayer::runActionPopup() { stagepopup::runActionPopup(getFrame()); }

void StageUpPopupLayer::close() {
    // The flag is set before the fade starts and is not reset here, so a second tap returns before
    // it can play the sound or start another close.
    if (_closing) return;
    _closing = true;
    stagepopup::playButtonSound();
    stagepopup::runClose(this, _on_close);
}
