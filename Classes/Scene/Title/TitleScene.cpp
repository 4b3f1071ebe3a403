#include "Scene/Title/TitleScene.h"

#include "Tools/Helpers.h"
#include "base/Director.h"
#include "ui/Button.h"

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

void TitleScene::cutLeftAndRightVisibleSpace(vantor::Node* node) {
    const int width = static_cast<int>(getVisibleSpaceWidth());
    if (width <= 0) return;
    const struct {
        vantor::Vec2 anchor;
        vantor::Vec2 position;
        const char* name;
    } bars[] = {{vantor::Vec2(1.f, 0.f), vantor::Vec2(0.f, 0.f), "left_sprite"},
                {vantor::Vec2(0.f, 0.f), vantor::Vec2(720.f, 0.f), "right_sprite"}};
    for (const auto& bar : bars) {
        vantor::Button* button = vantor::Button::create("init/Common/side.png");
        button->setZoomScale(0.f);
        button->setAnchorPoint(bar.anchor);
        button->setPosition(bar.position);
        button->setName(bar.name);
        button->setLocalZOrder(2147483647);
        node->addChild(button);
    }
}
