/*
 * Turns a tap into a share, with a screen capture before it when no picture was given.
 * setupShareButton installs a handler that leads to onTouchEnd, which filters the touch, switches
 * touches off and calls openSns directly or through screenShot. The capture path travels in
 * shareImagePath, which must be set before openSns runs. afterNetworkCall closes the cycle by
 * switching touches back on.
 */
#include "Scene/Common/Layer/Share/ShareButton.h"

#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "Common/PopupOk.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "base/Ref.h"

bool ShareButton::initShareButton(const std::string& buttonImage, const std::string& image, const char* logLine) {
    if (!initWithFiles(buttonImage, "", "", vantor::Widget::TextureResType::LOCAL)) return false;
    QelConsoleUtil::Log("%s", logLine);
    shareImagePath = image;
    return true;
}

void ShareButton::setupShareButton(const std::string& type, int shareType, const std::string& text, const std::string& link,
                                   const std::string& image, const Precondition& precondition) {
    eventType = type;
    setZoomScale(0);
    addTouchEventListener([this, shareType, text, link, image, precondition](vantor::Ref*, vantor::Widget::TouchEventType t) {
        if (t == vantor::Widget::TouchEventType::ENDED) onTouchEnd(shareType, text, link, image, precondition);
    });
}

void ShareButton::onTouchEnd(int shareType, const std::string& text, const std::string& link, const std::string& image,
                             const Precondition& precondition) {
    // Asked before the distance check, so the precondition also runs for touches that turn out to
    // be drags.
    if (precondition && !precondition(getTouchBeganPosition())) return;
    // A touch ending exactly 30 points away still counts as a tap.
    if (calculateDistance(getTouchBeganPosition(), getTouchEndPosition()) > kTapSlop) return;
    setTouchEnabled(false);
    QelConsoleUtil::Log("タッチ");
    vantor::AudioEngine::instance().playEffect("init/SE/button.mp3", false, 1.0f, 0.0f, 1.0f);
    // Tests the handler's own copy, not shareImagePath, so a finished capture does not change this
    // branch until the handler is installed again.
    if (!image.empty()) {
        openSns(shareType, text, link);
        return;
    }
    screenShot([this, shareType, text, link] { openSns(shareType, text, link); });
}

void ShareButton::screenShot(std::function<void()> continuation) {
    // Held until the capture has reported: the callback runs at the start of the next frame,
    // and the screen that owns the button may have let it go by then.
    const vantor::RefPtr<ShareButton> self(this);
    vantor::utils::captureScreen(
        [self, continuation](bool succeeded, const std::string& fullPath) {
            ShareButton* button = self.get();
            if (!succeeded) {
                // Nothing was shared, so no afterNetworkCall follows; touches must come back here
                // to allow another try.
                button->setTouchEnabled(true);
                if (vantor::Scene* scene = vantor::Director::getInstance()->getRunningScene()) {
                    PopupOk* popup = PopupOk::create();
                    scene->addChild(popup, kPopupZ);
                    popup->setPopup(kCaptureFailedMessage, [] {}, false);
                }
                return;
            }
            // Stored before the continuation, since openSns shares whatever shareImagePath holds.
            button->shareImagePath = fullPath;
            button->setTouchEnabled(true);
            button->setColor(vantor::Color3B::WHITE);
            if (continuation) continuation();
        },
        captureFileName);
}

void ShareButton::afterNetworkCall(bool clearsTownEvent) {
    setTouchEnabled(true);
    if (clearsTownEvent) clearMatchingTownEvent();
}

void ShareButton::clearMatchingTownEvent() {
    // The cast gives null both when no such node is found and when the node is of another type;
    // either way there is no event to clear.
    auto* town = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    if (town == nullptr) return;
    TownLayer* layer = town->getTownLayer();
    if (layer == nullptr) return;
    // std::string equality compares length and bytes, as the event kinds are byte strings.
    if (layer->getEventType() == eventType) layer->eventClearSet();
}
