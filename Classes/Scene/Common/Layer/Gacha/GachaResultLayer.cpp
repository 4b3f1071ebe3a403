#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"

#include <utility>

#include "Scene/Common/Layer/Gacha/GachaBackLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"

GachaResultLayer* GachaResultLayer::create(json11::Json data, std::function<void()> hook) {
    auto* layer = new GachaResultLayer();
    if (layer->init(std::move(data), std::move(hook))) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool GachaResultLayer::init(json11::Json data, std::function<void()> hook) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("GachaResultLayer::init()");
    gachaAnimationData = std::move(data);
    resultHook = std::move(hook);
    return true;
}

void GachaResultLayer::onEnter() {
    Layer::onEnter();
    if (touchListener && touchListener->isRegistered()) return;
    touchListener = vantor::EventListenerTouchOneByOne::create();
    touchListener->onTouchBegan = [this](vantor::Touch* t, vantor::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchEnded = [this](vantor::Touch* t, vantor::Event* e) { onTouchEnded(t, e); };
    vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        touchListener.get(), this);
}

bool GachaResultLayer::onTouchBegan(vantor::Touch*, vantor::Event*) { return true; }

void GachaResultLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {
    auto* gacha = dynamic_cast<GachaBackLayer*>(getParent());
    if (gacha == nullptr || gacha->getLayerName() != "result_layer") return;
    gacha->getGachaListRequest();
}
