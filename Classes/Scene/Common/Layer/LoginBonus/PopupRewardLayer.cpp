/*
 * Shows a reward in a modal popup that grows open and closes on OK. setPopup builds the whole tree
 * at scale 0 and must run before either start method, which return at once without it. startAction
 * then opens what was built, and startActionLoginBonus does the same and adds the animation player
 * on top. The OK button leads to close, which fades, calls the owner's callback and removes the
 * popup, in that order.
 */
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ss/SS5Player.h"

namespace {
const vantor::Vec2 kCentre(360.f, 640.f);
const vantor::Vec2 kFramePosition(360.f, 205.f);
const vantor::Vec2 kTextPosition(360.f, 250.f);
const vantor::Vec2 kOkPosition(360.f, 170.f);
const vantor::Vec2 kBonusGetPosition(360.f, 895.f);
// These depths order the popup's own children; the ones on the next line order the children of the
// content layer. The two sets do not compete, so kFrameZ and kBonusGetZ can both be 3.
constexpr int kShadowZ = 1, kContentZ = 2, kBonusGetZ = 3;
constexpr int kLightZ = 2, kFrameZ = 3, kPictureZ = 4, kTextZ = 4, kMenuZ = 4;
} // namespace

PopupRewardLayer::~PopupRewardLayer() = default;

bool PopupRewardLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("PopupRewardLayer::init()");
    setName("PopupRewardLayer");
    return true;
}

void PopupRewardLayer::onEnter() {
    Layer::onEnter();
    initEventListener();
}

void PopupRewardLayer::initEventListener() {
    // Entering again (a parent moved the popup) keeps the one listener.
    if (_touch_listener != nullptr) return;
    _touch_listener = popup_parts::routeTouchesToLayer(this);
}

bool PopupRewardLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch PopupRewardLayer!");
    // Taking the touch here is what keeps it from the nodes below; the other three handlers are
    // empty because the popup has no use for drags.
    return true;
}
void PopupRewardLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void PopupRewardLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void PopupRewardLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void PopupRewardLayer::setPopup(const std::string& imagePath, const std::string& message,
                                const std::function<void()>& onOk, bool loginBonus, float fontSize) {
    _message = message;
    _image_path = imagePath;
    _content_layer = vantor::Layer::create();
    // Scale 0 hides the finished popup until startAction, so the login bonus can build it early
    // and open it later.
    _content_layer->setScale(0.f);
    addChild(_content_layer, kContentZ);

    _shadow = vantor::Sprite::create(kShadowPicture);
    // A missing shadow or light is left out, and the pointer stays null; startAction tests both
    // again for that reason.
    if (_shadow != nullptr) {
        _shadow->setPosition(kCentre);
        _shadow->setScale(0.f);
        addChild(_shadow, kShadowZ);
    }

    _light = vantor::Sprite::create(kLightPicture);
    if (_light != nullptr) {
        _light->setPosition(kCentre);
        _content_layer->addChild(_light, kLightZ);
    }

    // The picture comes from a server reply: a path that could leave the search paths is
    // refused like one that does not load, and the popup shows the rest.
    if (vantor::Sprite* picture = popup_parts::serverPicture(imagePath, "PopupRewardLayer")) {
        picture->setPosition(kCentre);
        _content_layer->addChild(picture, kPictureZ);
    }

    if (vantor::Sprite* frame = vantor::Sprite::create(kFramePicture)) {
        frame->setPosition(kFramePosition);
        _content_layer->addChild(frame, kFrameZ);
    }

    // The label depends on no picture, so the message appears even when the sprites above fail to
    // load.
    _message_label = QELFontUtil::createWithTTFBySystemFontArgument(message, "Helvetica", fontSize);
    _message_label->setTextColor(vantor::Color4B(0, 0, 0, 255));
    _message_label->setHorizontalAlignment(vantor::TextHAlignment::Center);
    _message_label->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    _message_label->setPosition(kTextPosition);
    _content_layer->addChild(_message_label, kTextZ);

    // onOk is a reference that may end with this call, while the button lives on, so the button's
    // lambda keeps its own copy.
    const std::function<void()> callback = onOk;
    vantor::MenuItemSprite* ok =
        popup_parts::makeImageItem(kOkPicture, true, false, [this, callback](vantor::Ref*) { close(callback); });
    ok->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
    _ok_menu = vantor::Menu::create(ok);
    _ok_menu->setPosition(kOkPosition);
    _content_layer->addChild(_ok_menu, kMenuZ);

    if (!loginBonus) startAction();
}

void PopupRewardLayer::startAction() {
    if (_content_layer == nullptr) return;  // setPopup has not run: nothing to open
    if (_light != nullptr) {
        // One half turn repeated without end, which makes a full turn every 11 seconds.
        _light->runAction(vantor::RepeatForever::create(vantor::RotateBy::create(kLightHalfTurn, 180.f)));
    }
    _content_layer->runAction(vantor::ScaleTo::create(kOpenDuration, 1.f));
    // The shadow is a child of the popup and not of the content layer, so the content's growth
    // does not scale it and it needs its own step.
    if (_shadow != nullptr) _shadow->setScale(10.f);
}

void PopupRewardLayer::startActionLoginBonus() {
    // Tested here as well as in startAction; otherwise the animation would still be built and
    // played over a popup with no content.
    if (_content_layer == nullptr) return;
    startAction();
    // The data file has to be registered before setData can look up "bonus_get" by name.
    ss::ResourceManager::getInstance()->addData(kBonusGetData);
    _bonus_get_player = ss::Player::create();
    _bonus_get_player->setData("bonus_get");
    // The arguments after the name ask for one pass, starting at frame 0.
    _bonus_get_player->play(kBonusGetAnimation, 1, 0);
    _bonus_get_player->setPosition(kBonusGetPosition);
    addChild(_bonus_get_player, kBonusGetZ);
}

void PopupRewardLayer::close(const std::function<void()>& onOk) {
    // The button stays in the tree during the 0.15 s fade, so a second tap can arrive here;
    // without the flag it would start a second sequence and run onOk twice.
    if (_closing) return;
    _closing = true;
    // onOk is captured by value because the sequence runs after close has returned. It is called
    // before RemoveSelf, so the popup is still in its parent when the owner's code runs.
    runAction(vantor::Sequence::create(vantor::FadeOut::create(kCloseDuration), vantor::CallFunc::create([onOk] {
                                           if (onOk) onOk();
                                       }),
                                       vantor::RemoveSelf::create(true), nullptr));
}
