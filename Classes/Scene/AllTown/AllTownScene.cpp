#include "Scene/AllTown/AllTownScene.h"

#include <string>

#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Tools/QelConsoleUtil.h"

bool AllTownScene::init() {
    if (!Layer::init()) return false;
    setName("AllTownScene");
    return true;
}

FooterLayer* AllTownScene::createFooterLayer() {
    return FooterLayer::create([] { return true; }, [](std::string) {}, [this] { onChangeCoinCount(); }, this);
}

void AllTownScene::onChangeCoinCount() { QelConsoleUtil::Log("AllTownScene::onChangeCoinCount()"); }
