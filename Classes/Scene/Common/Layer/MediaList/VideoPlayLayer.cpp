/*
 * Shows one movie from a URL over the current screen until the player closes it. init only stores
 * the URL and the callback; the nodes are built on the first onEnter and playback starts at once.
 * close() tells the opener first and then takes the layer out of its parent.
 */
#include "Scene/Common/Layer/MediaList/VideoPlayLayer.h"

#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QelConsoleUtil.h"
#include "base/Director.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "ui/VideoPlayer.h"

VideoPlayLayer* VideoPlayLayer::create(const std::string& url, const std::function<void()>& onClose) {
    auto* layer = new VideoPlayLayer();
    if (layer->init(url, onClose)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

VideoPlayLayer* VideoPlayLayer::create(const std::string& url) { return create(url, nullptr); }

bool VideoPlayLayer::init(const std::string& url, const std::function<void()>& onClose) {
    if (!Layer::init()) return false;
    QelConsoleUtil::Log("VideoPlayLayer::init()");
    _url = url;
    _on_close = onClose;
    setName(kNodeName);
    return true;
}

void VideoPlayLayer::onEnter() {
    Layer::onEnter();
    // _player doubles as the built-once mark: a layer that enters again still has its children,
    // and a second setup would stack another shade, player and menu on them.
    if (_player == nullptr) setup();
}

void VideoPlayLayer::initEventListener() {
    popup_parts::swallowAllTouches(this);
}

void VideoPlayLayer::setup() {
    _player = vantor::VideoPlayer::create();
    _player->setContentSize(vantor::Size(720.f, 1000.f));
    _player->setKeepAspectRatioEnabled(true);
    _player->setPosition(360.f, 640.f);
    _player->setURL(_url);
    _player->addEventListener([](vantor::Ref*, vantor::VideoPlayer::EventType) {});

    if (vantor::Sprite* shade = vantor::Sprite::create("init/Common/back_shadow100.png")) {
        shade->setScale(10.f);
        shade->setPosition(360.f, 640.f);
        addChild(shade, kShadeZ);
    }

    vantor::MenuItemImage* item = vantor::MenuItemImage::create(
        "init/Talk/movie/bt_close.png", "init/Talk/movie/bt_close.png", [this](vantor::Ref*) { close(); });
    vantor::Menu* menu = vantor::Menu::create(item, nullptr);
    menu->setPosition(670.f, 1205.f);
    menu->setAnchorPoint(vantor::Vec2(1.f, 0.5f));
    addChild(menu, kCloseMenuZ);

    addChild(_player, kPlayerZ);
    _player->play();
}

void VideoPlayLayer::close() {
    // The callback runs while the layer is still in the tree. The removal comes last because it
    // may free the layer, after which no member can be used.
    if (_on_close) _on_close();
    removeFromParentAndCleanup(true);
}
