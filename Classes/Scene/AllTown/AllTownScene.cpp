#include "Scene/AllTown/AllTownScene.h"

#include <string>

#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"

vantor::Scene* AllTownScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = AllTownScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

bool AllTownScene::init() {
    if (!Layer::init()) return false;
    setName("AllTownScene");
    return true;
}

FooterLayer* AllTownScene::createFooterLayer() {
    return FooterLayer::create([] { return true; }, [](std::string) {}, [this] { onChangeCoinCount(); }, this);
}

void AllTownScene::onChangeCoinCount() { QelConsoleUtil::Log("AllTownScene::onChangeCoinCount()"); }
