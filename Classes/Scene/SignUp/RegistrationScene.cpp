#include "Scene/SignUp/RegistrationScene.h"

#include "Scene/Common/Layer/StandIn/StandInScreen.h"
#include "Scene/Title/TitleScene.h"
#include "base/Director.h"

vantor::Scene* RegistrationScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = RegistrationScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

RegistrationScene* RegistrationScene::create() {
    auto* layer = new RegistrationScene();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool RegistrationScene::init() {
    if (!Layer::init()) return false;
    setName("RegistrationScene");
    standin::swallowTouches(this);
    return true;
}

void RegistrationScene::onEnter() {
    Layer::onEnter();
    standin::buildPage(this, kTitle, nullptr);
    // The stand-in page's return button has nowhere to go from here.
    if (vantor::Node* back = getChildByName(standin::kReturnMenuName)) back->setVisible(false);
    TitleScene::cutLeftAndRightVisibleSpace(this);
}
