#include "Scene/Home/Layer/ThreadList/ThreadListLayer.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Scene/Home/Layer/Town/TownLayer.h"
#include "Scene/Home/TownScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/Utility.h"

ThreadListLayer* ThreadListLayer::create(int categorySubId, const std::string& name) {
    auto* layer = new ThreadListLayer();
    if (layer->init(categorySubId, name)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool ThreadListLayer::init(int categorySubId, const std::string& name) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("ThreadListLayer::init() %d", categorySubId);
    setName("ThreadListLayer");
    _category_sub_id = categorySubId;
    _name = name;
    standin::swallowTouches(this);
    return true;
}

void ThreadListLayer::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, _name, [this] { close(); });
}

void ThreadListLayer::close() {
    auto* scene = dynamic_cast<TownScene*>(Utility::searchNodeByName(this, "TownScene"));
    retain();
    removeFromParent();
    if (scene != nullptr) {
        if (scene->isZoomedIn() && !scene->isZooming()) scene->resetZoom();
        if (TownLayer* town = scene->getTownLayer()) town->checkEventClear();
    }
    release();
}
