/*
 * Shows one stage's rewards as a scrolling grid under a title and a line picture chosen by the
 * stage text. init stores only the list and the stage text; the nodes are built on the first
 * onEnter. There createList hands the list to login_bonus_tiles::buildTiles and keeps the
 * resulting row count and tile height, from which createScrollView works out how tall the scrolled
 * content is.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListStageScrollLayer.h"

#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusTiles.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"

LoginBonusRewardListStageScrollLayer* LoginBonusRewardListStageScrollLayer::create(json11::Json list,
                                                                                   std::string stageText) {
    auto* layer = new LoginBonusRewardListStageScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(list), std::move(stageText)));
}

LoginBonusRewardListStageScrollLayer::~LoginBonusRewardListStageScrollLayer() {
    // The view holds a plain pointer to this layer as its delegate, so it is cleared before the
    // layer goes.
    if (_scroll_view != nullptr) _scroll_view->setDelegate(nullptr);
}

bool LoginBonusRewardListStageScrollLayer::init(json11::Json list, std::string stageText) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusRewardListStageScrollLayer::init()");
    _list = std::move(list);
    _stage_text = std::move(stageText);
    // Zero-based row of the last entry: 12 entries give 11 / 5 = 2. An empty list gives -1 / 5,
    // which truncates to 0, the same answer as a single row.
    _last_row_index = (countJsonData(_list) - 1) / _columns;
    return true;
}

void LoginBonusRewardListStageScrollLayer::onEnter() {
    Layer::onEnter();
    // onEnter runs again whenever the layer is put back on stage; the flag prevents a second title
    // and grid.
    if (_built) return;
    _built = true;
    createTitle();
    createScrollView();
}

void LoginBonusRewardListStageScrollLayer::createTitle() {
    if (vantor::Sprite* title =
            popup_parts::serverPicture("init/LoginBonus/stage/reward_list_s" + _stage_text + ".png", "stage title")) {
        title->setPosition(475.f, 955.f);
        addChild(title, 2);
    }
    if (vantor::Sprite* line = popup_parts::serverPicture(
            "init/LoginBonus/stage/reward_list_line" + _stage_text + ".png", "stage line")) {
        line->setPosition(360.f, 835.f);
        addChild(line, 2);
    }
}

vantor::Node* LoginBonusRewardListStageScrollLayer::createList() {
    vantor::Layer* container = vantor::Layer::create();
    const login_bonus_tiles::Built built = login_bonus_tiles::buildTiles(container, _list, 3, nullptr);
    _tiles = built.tiles;
    _rows = built.rows;
    _tile_height = built.tileHeight;
    return container;
}

void LoginBonusRewardListStageScrollLayer::createScrollView() {
    vantor::Node* container = createList();
    // createList must have run first, since it sets _rows and _tile_height. Three rows of tiles
    // 150 high give 3 x (150 - 20) = 390; with no tile made the height is 0.
    const float contentHeight = _tile_height > 0.f ? _rows * (_tile_height - login_bonus_tiles::kOverlapY) : 0.f;
    _scroll_view = login_bonus_tiles::addGridView(this, this, container, kScrollViewTag, kContainerTag, kViewHeight,
                                                  contentHeight);
}

void LoginBonusRewardListStageScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void LoginBonusRewardListStageScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
