/*
 * Shows the month's days as a tile grid, marks past days, and plays today's stamp before opening
 * the reward popup. On first entry createList builds the tiles and remembers today's tile and
 * reward texts. createEffect and createRewardPopupLayer depend on those, so they must run after
 * createScrollView. The end of the stamp animation calls startPopupAction, which finds the waiting
 * popup by its tag.
 */
#include "Scene/Common/Layer/LoginBonus/LoginBonusRewardListScrollLayer.h"

#include "2d/Sprite.h"
#include "Scene/Common/Layer/LoginBonus/PopupRewardLayer.h"
#include "Scene/Common/Layer/LoginBonus/LoginBonusTiles.h"
#include "Tools/Helpers.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionEase.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"

namespace {
constexpr const char* kShadowPicture = "init/LoginBonus/day/bk_thum_shadow.png";
constexpr const char* kStampPicture = "init/LoginBonus/day/stamp.png";
} // namespace

LoginBonusRewardListScrollLayer* LoginBonusRewardListScrollLayer::create(json11::Json list, int today) {
    auto* layer = new LoginBonusRewardListScrollLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(std::move(list), today));
}

LoginBonusRewardListScrollLayer::~LoginBonusRewardListScrollLayer() {
    // This layer was handed to the scroll view as its delegate, so the link is cut before the
    // layer goes.
    if (_scroll_view != nullptr) _scroll_view->setDelegate(nullptr);
}

bool LoginBonusRewardListScrollLayer::init(json11::Json list, int today) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("LoginBonusRewardListScrollLayer::init()");
    _list = std::move(list);
    _today = today;
    // Index of the last row, counted from 0: 30 entries give 29 / 5 = 5 and 31 give 30 / 5 = 6. An
    // empty list gives -1 / 5, which integer division turns into 0.
    _last_row_index = (countJsonData(_list) - 1) / _columns;
    return true;
}

void LoginBonusRewardListScrollLayer::onEnter() {
    Layer::onEnter();
    if (_built) return;
    _built = true;
    createScrollView();
    createEffect();
    // The popup is added well before the stamp's sequence ends, so it is there when
    // startPopupAction looks for it.
    createRewardPopupLayer();
}

vantor::Node* LoginBonusRewardListScrollLayer::createList() {
    vantor::Layer* container = vantor::Layer::create();
    const login_bonus_tiles::Built built =
        login_bonus_tiles::buildTiles(container, _list, 2, [this](int, vantor::Sprite* tile, const json11::Json& entry) {
            const float w = tile->getContentSize().width, h = tile->getContentSize().height;
            const int no = fromString<int>(entry["no"].string_value());
            // Past days get the shadow at z 1 and the stamp above it at z 2, the same order
            // createEffect uses for today. Later days stay plain.
            if (no < _today) {
                if (vantor::Sprite* shadow = vantor::Sprite::create(kShadowPicture)) {
                    shadow->setPosition(w / 2, h / 2);
                    tile->addChild(shadow, 1);
                }
                if (vantor::Sprite* stamp = vantor::Sprite::create(kStampPicture)) {
                    stamp->setPosition(w / 2, h / 2);
                    tile->addChild(stamp, 2);
                }
            }
            // If several entries carry today's number, the last one visited provides both the tile
            // and the reward texts.
            if (no == _today) {
                _today_tile = tile;
                _today_reward_name = entry["reward_name"].string_value();
                _today_reward_image_path = entry["reward_image_path_popup"].string_value();
                _today_reward_count = entry["reward_count"].string_value();
            }
        });
    _tiles = built.tiles;
    _rows = built.rows;
    _tile_height = built.tileHeight;
    return container;
}

void LoginBonusRewardListScrollLayer::createScrollView() {
    vantor::Node* container = createList();
    // Rows overlap by kOverlapY, so one row adds less than a full tile height. Without tiles the
    // step is 0 and so is the content height, rather than negative.
    const float step = _tile_height > 0.f ? _tile_height - login_bonus_tiles::kOverlapY : 0.f;
    const float contentHeight = _rows * step;
    // The larger limit is tested first, because 31 also passes the second test. Day 20 gives no
    // shift, days 21 to 30 give two rows and day 31 gives three.
    const float shift = _today > 30 ? 3 * step : _today > 20 ? 2 * step : 0.f;
    _scroll_view = login_bonus_tiles::addGridView(this, this, container, kScrollViewTag, kContainerTag, kViewHeight,
                                                  contentHeight, shift);
}

void LoginBonusRewardListScrollLayer::createEffect() {
    // _today_tile is still null when no entry matched today's number.
    if (_today_tile == nullptr) return;
    const vantor::Size size = _today_tile->getContentSize();
    const vantor::Vec2 centre(size.width / 2, size.height / 2);
    vantor::Sprite* shadow = vantor::Sprite::create(kShadowPicture);
    if (shadow != nullptr) {
        shadow->setPosition(centre);
        shadow->setOpacity(0);
        _today_tile->addChild(shadow, 1);
        // 1.4 s of waiting and 0.5 s of fading end at 1.9 s, the moment the stamp lands after 0.6
        // + 1.3 s. Change the two timings together.
        shadow->runAction(vantor::Sequence::create(vantor::DelayTime::create(1.4f), vantor::FadeTo::create(0.5f, 255),
                                                   vantor::DelayTime::create(1.0f)));
    }
    // The stamp's sequence opens the popup, so a missing stamp picture leaves an empty
    // sprite to run it on.
    vantor::Sprite* stamp = vantor::Sprite::create(kStampPicture);
    if (stamp == nullptr) stamp = vantor::Sprite::create();
    stamp->setPosition(centre);
    stamp->setOpacity(0);
    stamp->setScale(4.f);
    stamp->setRotation(20.f);
    _today_tile->addChild(stamp, 2);
    // The steps add up to 0.6 + 1.3 + 1.0 = 2.9 s before the popup opens. The exponential ease
    // keeps the stamp nearly still at first and does most of the movement just before it lands.
    // The call must stay last in the sequence.
    stamp->runAction(vantor::Sequence::create(
        vantor::DelayTime::create(0.6f),
        vantor::EaseExponentialIn::create(vantor::Spawn::create(
            vantor::ScaleTo::create(1.3f, 1.f), vantor::FadeTo::create(1.3f, 255), vantor::RotateTo::create(1.3f, 0.f))),
        vantor::DelayTime::create(1.0f), vantor::CallFunc::create([this] { startPopupAction(); })));
}

void LoginBonusRewardListScrollLayer::createRewardPopupLayer() {
    // Uses the same test as createEffect, so a popup is only added when a stamp animation will
    // open it.
    if (_today_tile == nullptr) return;
    PopupRewardLayer* popup = PopupRewardLayer::create();
    if (popup == nullptr) return;
    // The text puts name and count in brackets on the first line: a name "A" with the count "3"
    // reads 「A×3」. The count is inserted as the text it came as.
    popup->setPopup(_today_reward_image_path, "「" + _today_reward_name + "×" + _today_reward_count + "」\nを手に入れました",
                    nullptr, true, 27);
    addChild(popup, kRewardPopupZ, kRewardPopupTag);
}

void LoginBonusRewardListScrollLayer::startPopupAction() {
    // The cast gives null when no child has the tag or the child is of another type, and then
    // nothing happens.
    if (auto* popup = dynamic_cast<PopupRewardLayer*>(getChildByTag(kRewardPopupTag))) popup->startActionLoginBonus();
}

// Nothing in the grid depends on the scroll position or zoom, so both notifications are ignored.
void LoginBonusRewardListScrollLayer::scrollViewDidScroll(vantor::ScrollView*) {}
void LoginBonusRewardListScrollLayer::scrollViewDidZoom(vantor::ScrollView*) {}
