/*
 * Builds the launcher strip on the first onEnter and slides it between its two positions. The tabs
 * and buttons are children of the strip, so moving the strip moves them all. A tab tap goes
 * through changeMenuMove, which takes the _moving lock and swaps the tabs, to menuMove, whose
 * closing callback records the new state and frees the lock. The motion and channel buttons take
 * their screens from the town scene and add them there, not to this layer.
 */
#include "Scene/Home/Layer/TownMenu/TownMenuLayer.h"

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Home/Layer/Screenshot/CaptchaScreenshotButton.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/Helpers.h"
#include "Tools/QELFontUtil.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/Button.h"

TownMenuLayer* TownMenuLayer::create(TownScene* scene) {
    auto* layer = new TownMenuLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(scene));
}

// Only stores the scene and the starting state. The visible parts wait for onEnter, because
// createMenuButton asks the scene for its town layer.
bool TownMenuLayer::init(TownScene* scene) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TownMenuLayer::init()");
    initEventListener();
    _scene = scene;
    _open_type = kClosed;
    _moving = false;
    return true;
}

void TownMenuLayer::onEnter() {
    Layer::onEnter();
    // onEnter can run again when the layer re-enters a scene, and the strip shows that the parts
    // exist already. createBg has to run first, since both methods after it read the strip's
    // height and add children to it.
    if (_strip != nullptr) return;
    createBg();
    createOpenButton();
    createMenuButton();
}

void TownMenuLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
}

bool TownMenuLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("touch TownMenuLayer!");
    return true;
}
void TownMenuLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void TownMenuLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void TownMenuLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void TownMenuLayer::createBg() {
    _strip = vantor::Sprite::create("init/Main/TownMenuLayer/bk_launcher.png");
    // An empty sprite takes the place of an image that could not be loaded, so the code that
    // follows can use _strip without a check.
    if (_strip == nullptr) _strip = vantor::Sprite::create();
    _strip->setPosition(_closed_position);
    addChild(_strip, 1);
}

void TownMenuLayer::createOpenButton() {
    const float h = _strip->getContentSize().height;
    struct Tab {
        const char* image;
        int tag;
        bool visible;
        // The launcher state in which this tab reacts. In any other state its tap is ignored.
        OpenType actsWhen;
    };
    // Both tabs sit on the same spot and one is shown at a time. The visible one at the start must
    // match the kClosed state set in init.
    const Tab tabs[] = {{"init/Main/TownMenuLayer/bt_launcher2.png", kClosedTabTag, true, kClosed},
                        {"init/Main/TownMenuLayer/bt_launcher1.png", kOpenTabTag, false, kOpen}};
    for (const Tab& tab : tabs) {
        vantor::Button* button = vantor::Button::create(tab.image);
        // A negative x puts the tab outside the strip's left edge, where it can still be reached
        // while the strip is closed.
        button->setPosition(vantor::Vec2(-52, h / 2));
        button->setSwallowTouches(true);
        button->setPropagateTouchEvents(true);
        button->setZoomScale(0);
        button->setVisible(tab.visible);
        const OpenType actsWhen = tab.actsWhen;
        button->addTouchEventListener([this, actsWhen](vantor::Ref*, vantor::Widget::TouchEventType type) {
            if (type != vantor::Widget::TouchEventType::ENDED || _open_type != actsWhen) return;
            vantor::AudioEngine::instance().playEffect("init/SE/button.mp3");
            changeMenuMove();
        });
        _strip->addChild(button, 2, tab.tag);
    }
}

void TownMenuLayer::createMenuButton() {
    const float h = _strip->getContentSize().height;
    _button_positions.clear();
    // The slots run from top to bottom around the middle: with a strip height of 400 and a spacing
    // of 130, y is 330, 200 and 70. They must be filled before setChannelNo, which reads slot 2.
    for (int i = 0; i < 3; ++i) _button_positions.insert(vantor::Vec2(_button_x, h / 2 + _button_spacing * (1 - i)));
    // The capture keeps the town and what stands on it; everything else of the scene is
    // hidden while it is taken.
    QelVector<vantor::Node*> kept;
    if (TownLayer* town = _scene != nullptr ? _scene->getTownLayer() : nullptr) {
        kept.insert(town);
        for (vantor::Node* child : town->getChildren()) kept.insert(child);
    }
    for (const char* name : {"left_sprite", "right_sprite"}) {
        if (vantor::Node* side = getChildByName(name)) kept.insert(side);
    }
    if (_scene != nullptr) {
        // Without a capture button the top slot stays empty, and the other two buttons keep their
        // places because each slot is fixed by index.
        if (CaptchaScreenshotButton* capture = CaptchaScreenshotButton::create(_scene, kept, _scene->getTownLayer())) {
            capture->setPosition(_button_positions.at(0));
            _strip->addChild(capture, 2);
        }
    }
    vantor::Node* motion = createMotionButton();
    motion->setPosition(_button_positions.at(1));
    _strip->addChild(motion, 2);
    vantor::Node* channel = createChannelListButton();
    channel->setPosition(_button_positions.at(2));
    _strip->addChild(channel, 2);
    setChannelNo();
}

vantor::Node* TownMenuLayer::createMotionButton() {
    vantor::Button* button = vantor::Button::create("init/Main/TownMenuLayer/bt_motion.png");
    button->setName("MotionButton");
    button->setZoomScale(0);
    button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED || _scene == nullptr) return;
        // The tag on the scene is the only record that a picker is open. A second tap finds it and
        // stops before the sound plays.
        if (_scene->getChildByTag(kMotionTag) != nullptr) return;
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3");
        if (vantor::Node* picker = _scene->createMotionLayer()) _scene->addChild(picker, kMotionZ, kMotionTag);
    });
    return button;
}

vantor::Node* TownMenuLayer::createChannelListButton() {
    vantor::Button* button = vantor::Button::create("init/Main/TownMenuLayer/bt_ch.png");
    button->setName("ChannelButton");
    button->setZoomScale(0);
    button->addTouchEventListener([this](vantor::Ref*, vantor::Widget::TouchEventType type) {
        if (type != vantor::Widget::TouchEventType::ENDED || _scene == nullptr) return;
        if (_scene->getChildByTag(kChannelListTag) != nullptr) return;
        vantor::AudioEngine::instance().playEffect("init/SE/button.mp3");
        if (vantor::Node* list = _scene->createChannelListLayer()) _scene->addChild(list, kChannelListZ, kChannelListTag);
    });
    return button;
}

// Can be called again whenever the stored number changes: the old label is removed by its tag
// before the new one is added. Before the strip exists it does nothing, and createMenuButton calls
// it later anyway.
void TownMenuLayer::setChannelNo() {
    if (_strip == nullptr) return;
    _strip->removeChildByTag(kChannelLabelTag, true);
    vantor::Label* label =
        QELFontUtil::createWithTTFBySystemFontArgument(toString(SaveData::loadInt("channel_no")), "Helvetica", 30);
    const vantor::Vec2 at = _button_positions.at(2);
    label->setPosition(at.x + 4, at.y);
    _strip->addChild(label, 3, kChannelLabelTag);
}

// The tabs swap at once, but _open_type changes only when the slide ends. A tap on the newly shown
// tab during the slide is therefore ignored, as its actsWhen does not match yet, and _moving stops
// a second slide from starting.
void TownMenuLayer::changeMenuMove() {
    if (_moving || _strip == nullptr) return;
    _moving = true;
    vantor::Node* closedTab = _strip->getChildByTag(kClosedTabTag);
    vantor::Node* openTab = _strip->getChildByTag(kOpenTabTag);
    if (_open_type == kClosed) {
        menuMove(_open_position, kOpen);
        if (closedTab) closedTab->setVisible(false);
        if (openTab) openTab->setVisible(true);
    } else {
        menuMove(_closed_position, kClosed);
        if (closedTab) closedTab->setVisible(true);
        if (openTab) openTab->setVisible(false);
    }
}

void TownMenuLayer::menuMove(const vantor::Vec2& target, OpenType state) {
    // The callback comes after the move in the sequence, so the state and the lock change together
    // once the strip has arrived.
    _strip->runAction(vantor::Sequence::create(vantor::MoveTo::create(kMoveDuration, target), vantor::CallFunc::create([this, state] {
                                                   _open_type = state;
                                                   _moving = false;
                                               })));
}
