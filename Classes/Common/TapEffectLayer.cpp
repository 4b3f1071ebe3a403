/*
 * Runs a cycle guarded by _playing: a touch sets the flag and starts a player, and the end
 * callback removes that player and clears the flag for the next touch.
 */
#include "Common/TapEffectLayer.h"

#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "input/Touch.h"
#include "ss/SS5Player.h"

bool TapEffectLayer::init() {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("TapEffectLayer::init()");
    _playing = false;
    return true;
}

void TapEffectLayer::onEnter() {
    Layer::onEnter();
    // onEnter runs again whenever the layer re-enters a scene; the check keeps a second listener
    // from being added.
    if (!_touch_listener) initEventListener();
}

void TapEffectLayer::initEventListener() {
    _touch_listener = popup_parts::routeTouchesToLayer(this, false);
}

bool TapEffectLayer::onTouchBegan(vantor::Touch* touch, vantor::Event*) {
    if (touch->getId() == 0 && !_playing) {
        _playing = true;
        showTapEffect(convertToNodeSpace(touch->getLocation()));
    }
    return true;
}

void TapEffectLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}
void TapEffectLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}
void TapEffectLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}

void TapEffectLayer::showTapEffect(const vantor::Vec2& position) {
    ss::ResourceManager* store = ss::ResourceManager::getInstance();
    store->addData("init/Common/TapEffect/tap.ssbp");
    auto* player = ss::Player::create(store);
    player->setData("tap");
    // One pass, so that the end callback comes; a count of 0 would loop endlessly and leave
    // _playing set.
    player->play("tap/anime_1", 1, 0);
    player->setPosition(position);
    // The callback holds the layer weakly, so one that fires after the layer is gone returns
    // without touching it.
    vantor::WeakRef<TapEffectLayer> self(this);
    player->setPlayEndCallback([self](ss::Player* ended) {
        TapEffectLayer* layer = self.get();
        if (!layer) return;
        layer->removeChild(ended, true);
        layer->_playing = false;
    });
    addChild(player, 0);
}
