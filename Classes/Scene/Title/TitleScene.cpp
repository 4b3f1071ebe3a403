#include "Scene/Title/TitleScene.h"

#include "base/Director.h"

vantor::Scene* TitleScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = TitleScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

bool TitleScene::init() {
    if (!Layer::init()) return false;
    setName("TitleScene");
    return true;
}
