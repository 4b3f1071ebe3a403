#include "Scene/Title/Layer/ModelChange/ModelchangeLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Tools/QelConsoleUtil.h"

ModelchangeLayer* ModelchangeLayer::create(vantor::Node* parent) {
    auto* layer = new ModelchangeLayer();
    if (layer->init(parent)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ModelchangeLayer::init(vantor::Node* parent) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ModelchangeLayer::init()");
    _parent_node.reset(parent);
    standin::swallowTouches(this);
    return true;
}

void ModelchangeLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, "", [this] { removeFromParent(); });
}
