/*
 * Shows a message in a framed popup that closes by itself after a delay, or earlier when a touch
 * ends. create and init keep the arguments and schedule the closing; onEnter then adds the touch
 * listener, builds the pictures and starts the opening action. Both ways of closing go through the
 * scheduler to closeAndchangePage, which hands over to Utility::closePopupAction.
 */
#include "Common/popupChangePageLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"

using namespace popup_parts;

popupChangePageLayer* popupChangePageLayer::create(const std::string& message, const std::string& page,
                                                   PopupSize size) {
    auto* popup = new popupChangePageLayer();
    return vantor::autoreleaseIfInit(popup, popup->init(message, page, size));
}

bool popupChangePageLayer::init(const std::string& message, const std::string& page, PopupSize size) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("popupChangePageLayer::init()");
    _message = message;
    _page = page;
    _size = size;
    // Held until the popup enters the scene, so the 3 s count from then.
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(popupChangePageLayer::closeAndchangePage), 3.0f);
    return true;
}

void popupChangePageLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
    setupImage();
    Utility::openPopupAction(this);
}

void popupChangePageLayer::initEventListener() {
    _touch_listener = routeTouchesToLayer(this);
}

bool popupChangePageLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch popupChangePageLayer!");
    // Claiming the touch is what brings its end to onTouchEnded; with false, a tap could not close
    // the popup early.
    return true;
}
void popupChangePageLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void popupChangePageLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void popupChangePageLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {
    // The waiting 3 s timer is dropped first and then set anew without delay, so one closing is
    // pending, not two. A touch that ends after 1 s closes the popup then, not 2 s later.
    unschedule(VANTOR_SCHEDULE_SELECTOR(popupChangePageLayer::closeAndchangePage));
    scheduleOnce(VANTOR_SCHEDULE_SELECTOR(popupChangePageLayer::closeAndchangePage), 0.f);
}

void popupChangePageLayer::setupImage() {
    // If the picture is missing, the popup opens without a shade behind it.
    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow_wide50.png")) {
        shade->setPosition(kCentre);
        addChild(shade, 1, 1);
    }
    // The 300 high frame serves each size other than the two tested below. Picture and height have
    // to change together, as both go to makeFrame.
    const char* picture = "init/Common/popup_620_300.png";
    float height = 300;
    if (_size == SIZE_620_400) {
        picture = "init/Common/popup_620_400.png";
        height = 400;
    } else if (_size == SIZE_620_500) {
        picture = "init/Common/popup_620_500.png";
        height = 500;
    }
    _frame = makeFrame(picture, vantor::Size(620, height), kCentre);
    addChild(_frame, Utility::kPopupFrameTag, Utility::kPopupFrameTag);
    const vantor::Size frameSize = _frame->getContentSize();

    // The text may use the frame's width less 20, which is 600 on a frame 620 wide and leaves 10
    // on each side of the centred label.
    const float fontSize = Utility::calcFlexibleFontSize(_message, 28, frameSize.width - 20);
    vantor::Label* label = makeText(_message, fontSize, false);
    label->setPosition(frameSize.width / 2, frameSize.height / 2);
    _frame->addChild(label, 2, 2);
}

void popupChangePageLayer::closeAndchangePage(float dt) {
    (void)dt;
    Utility::closePopupAction(this, [] {
        const std::string rule(53, '#');
        for (int i = 0; i < 4; ++i) QelConsoleUtil::Log("%s", rule.c_str());
        QelConsoleUtil::Log("####################### 未実装 #######################");
        QelConsoleUtil::Log("######### ポップアップ終了後に関数オブジェクトを呼び出す#####");
        QelConsoleUtil::Log("########### 他のクラスを使ってください。 #################");
        for (int i = 0; i < 3; ++i) QelConsoleUtil::Log("%s", rule.c_str());
    });
}
