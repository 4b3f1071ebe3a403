#include "Scene/Common/Layer/Gacha/GachaAnimationLayer.h"

#include <utility>

#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"

GachaAnimationLayer* GachaAnimationLayer::create(json11::Json data) {
    auto* layer = new GachaAnimationLayer();
    if (layer->init(std::move(data))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GachaAnimationLayer::init(json11::Json data) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaAnimationLayer::init()");
    gachaAnimationData = std::move(data);
    return true;
}

void GachaAnimationLayer::onEnter() {
    Layer::onEnter();
    if (touchListener && touchListener->isRegistered()) return;
    touchListener = vantor::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener.get(), this);
}

bool GachaAnimationLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }

void GachaAnimationLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    if (gacha == nullptr || gacha->getLayerName() != "animation_layer") return;
    gacha->moveNext();
}
