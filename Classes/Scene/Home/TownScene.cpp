#include "Scene/Home/TownScene.h"

#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"

vantor::Scene* TownScene::createScene() {
    auto* scene = vantor::Scene::create();
    auto* layer = TownScene::create();
    const vantor::Size visible = vantor::Director::getInstance()->getVisibleSize();
    layer->setPosition(visible.width / 2.f - 360.f, visible.height / 2.f - 640.f);
    scene->addChild(layer);
    return scene;
}

bool TownScene::init() {
    if (!Layer::init()) return false;
    setName("TownScene");
    return true;
}

void TownScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (getChildByTag(kFooterTag) != nullptr) return;
    if (FooterLayer* footer = createFooterLayer()) addChild(footer, kFooterZ, kFooterTag);
}

FooterLayer* TownScene::createFooterLayer() {
    return FooterLayer::create([this] { return canTouchFooter(); }, [this](std::string) { changeAvatar(); },
                               [this] { onChangeCoinCount(); }, this);
}

bool TownScene::canTouchFooter() const {
    const std::optional<std::string> motion = getOwnAvatarMotion();
    return !motion || motion->empty() || *motion == "pause";
}

std::optional<std::string> TownScene::getOwnAvatarMotion() const {
    return std::nullopt;  // no own avatar in the town until the town layer places it
}

void TownScene::changeAvatar() { QelConsoleUtil::Log("TownScene::changeAvatar()"); }

void TownScene::onChangeCoinCount() { QelConsoleUtil::Log("TownScene::onChangeCoinCount()"); }
