/*
 * Builds a panel around a web view and carries out the commands its pages send. create and init
 * just keep the three strings; the first onEnter builds the base layer, page area, cover and
 * header in that order, because later pieces are placed inside earlier ones. popupAction then
 * opens the panel and, after a delay, calls createWebView, whose load callbacks use _first_load to
 * lift the cover once. The close button and the goBack command both end in deleteAction, which
 * removes the layer.
 */
#include "Common/WebViewLoadLayer.h"

#include <vector>

#include "2d/Animation.h"
#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/Sprite.h"
#include "Common/PopupParts.h"
#include "Tools/QELFontUtil.h"
#include "Tools/PlistAnimationSprite.h"
#include "Tools/QelConsoleUtil.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/Animate.h"
#include "audio/AudioEngine.h"
#include "base/Director.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "platform/NativeBridge.h"
#include "ui/WebView.h"

namespace {

const float kDesignWidth = 720.f;
const float kDesignHeight = 1280.f;
// The band at the top of the page area that the title bar covers.
const float kHeaderBand = 108.f;

void playEffect(const char* path) { vantor::AudioEngine::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f); }

// The picture, or an empty sprite when it is missing (the layout then shows nothing
// there, and the panel still works).
vantor::Sprite* spriteOf(const std::string& path) {
    vantor::Sprite* sprite = vantor::Sprite::create(path);
    return sprite ? sprite : vantor::Sprite::create();
}

} // namespace

WebViewLoadLayer* WebViewLoadLayer::create(const std::string& url, const std::string& title,
                                           const std::string& headerImage) {
    auto* layer = new WebViewLoadLayer();
    return vantor::autoreleaseIfInit(layer, layer->init(url, title, headerImage));
}

WebViewLoadLayer::~WebViewLoadLayer() = default;

bool WebViewLoadLayer::init(const std::string& url, const std::string& title, const std::string& headerImage) {
    if (!vantor::Layer::init()) return false;
    QelConsoleUtil::Log("WebViewLoadLayer::init()");
    _url = url;
    _title = title;
    _header_image = headerImage;
    return true;
}

void WebViewLoadLayer::onEnter() {
    vantor::Layer::onEnter();
    if (_base_layer) return;  // built on the first entry only
    setupTouch();
    createBaseLayer();
    createPageArea();
    createLoadingCover();
    createHeader();
    popupAction();
}

void WebViewLoadLayer::setupTouch() {
    _touch_listener = popup_parts::routeTouchesToLayer(this);
    // Has to be set before the web view exists, since its load callbacks hide the view and lift
    // the cover only while this is true.
    _first_load = true;
}

void WebViewLoadLayer::createBaseLayer() {
    _base_layer = vantor::Layer::create();
    // Starts at nothing, so the contents stay unseen until popupAction scales them up together.
    _base_layer->setScale(0.f);
    addChild(_base_layer);
}

void WebViewLoadLayer::createPageArea() {
    _page_area = spriteOf("init/Common/back_white.png");
    _page_area->setPosition(kDesignWidth / 2, kDesignHeight / 2);
    _base_layer->addChild(_page_area, 2);
}

void WebViewLoadLayer::createLoadingCover() {
    const vantor::Size page = _page_area->getContentSize();
    _loading_cover = vantor::Sprite::create();
    // 20 less in width and height, and centred below, so a white rim of 10 stays visible on each
    // side of the cover.
    _loading_cover->setTextureRect(vantor::Rect(0, 0, page.width - 20, page.height - 20));
    _loading_cover->setColor(vantor::Color3B::BLACK);
    _loading_cover->setPosition(page.width / 2, page.height / 2);
    _page_area->addChild(_loading_cover);
}

void WebViewLoadLayer::createHeader() {
    vantor::Sprite* strip = spriteOf("init/Common/Header/bk_header_black_android.png");
    strip->setAnchorPoint(vantor::Vec2(0, 1));
    strip->setPosition(0, kDesignHeight);
    // A child of the layer itself, not of _base_layer, so the strip keeps its full size while the
    // panel grows and shrinks.
    addChild(strip, 3);

    // Remembered before the next line fills in the default path; after that the string is no
    // longer empty, and the choice to add a title label would be lost.
    const bool defaultHeader = _header_image.empty();
    if (defaultHeader) _header_image = kDefaultHeaderImage;
    _header = spriteOf(_header_image);
    _header->setAnchorPoint(vantor::Vec2(0.5f, 1));
    // The top edge of the bar meets the bottom edge of the strip: with a strip 40 high, the bar
    // hangs from y = 1240.
    _header->setPosition(kDesignWidth / 2, kDesignHeight - strip->getContentSize().height);
    _base_layer->addChild(_header, 3);
    const vantor::Size bar = _header->getContentSize();

    if (defaultHeader) {
        vantor::Label* title = QELFontUtil::createWithTTFBySystemFontArgument(_title, "Helvetica", 30);
        title->setTextColor(vantor::Color4B(82, 58, 0, 255));
        title->setAnchorPoint(vantor::Vec2(0.5f, 0.5f));
        title->setPosition(bar.width / 2, bar.height / 2);
        _header->addChild(title, 2);
    }

    vantor::Label* cross = QELFontUtil::createWithTTFBySystemFontArgument("×", "Helvetica", 76);
    cross->setTextColor(vantor::Color4B(99, 70, 0, 255));
    auto* item = vantor::MenuItemLabel::create(cross, [this](vantor::Ref*) { onTouchCloseButton(); });
    vantor::Menu* menu = vantor::Menu::create(item, nullptr);
    // 45 in from the right edge and 8 above the middle: on a bar of 720 by 100 the cross sits at
    // (675, 58).
    menu->setPosition(bar.width - 45, bar.height / 2 + 8);
    _header->addChild(menu, 3);
}

void WebViewLoadLayer::onTouchCloseButton() {
    playEffect("init/SE/button.mp3");
    deleteAction();
}

void WebViewLoadLayer::createWebView() {
    const vantor::Size page = _page_area->getContentSize();
    _web_view = vantor::WebView::create();
    // Leaves the title bar's band free at the top. A page area 1280 high gives a view 1172 high,
    // centred at y = 586; one of 108 or less gives height 0 instead of a negative size.
    const float height = page.height > kHeaderBand ? page.height - kHeaderBand : 0.f;
    _web_view->setContentSize(vantor::Size(page.width, height));
    _web_view->setPosition(page.width / 2, height / 2);
    _web_view->setOnShouldStartLoading([this](vantor::WebView* view, const std::string&) {
        if (_first_load) view->setVisible(false);
        // True lets the navigation go ahead; false would cancel it.
        return true;
    });
    _web_view->setOnDidFinishLoading([this](vantor::WebView* view, const std::string&) {
        if (!_first_load) return;
        view->setVisible(true);
        _loading_cover->setVisible(false);
        // Once this is false, following a link no longer hides the view, and later finished loads
        // return at the check above.
        _first_load = false;
    });
    // The scheme and its callback are set before loadURL, so commands sent by the very first page
    // are caught too.
    _web_view->setJavascriptInterfaceScheme("ccjs");
    _web_view->setOnJSCallback([this](vantor::WebView* view, const std::string& url) { onJSCallback(view, url); });
    _web_view->loadURL(_url);
    _web_view->setScalesPageToFit(true);
    _page_area->addChild(_web_view, 1);
    QelConsoleUtil::Log("_url = %s", _url.c_str());
}

void WebViewLoadLayer::popupAction() {
    _base_layer->runAction(vantor::ScaleTo::create(0.1f, 1.0f));
    // The delay outlasts the 0.1 s growth, so the page area has reached full scale when the web
    // view is put into it.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::CallFunc::create([this] {
                                           playEffect("init/SE/popup.mp3");
                                           createWebView();
                                       }),
                                       nullptr));
}

void WebViewLoadLayer::deleteAction() {
    _base_layer->runAction(vantor::ScaleTo::create(0.1f, 0.0f));
    // Runs on the layer while the shrinking runs on the base layer; at 0.2 s the shrinking is
    // over, so the panel does not vanish halfway.
    runAction(vantor::Sequence::create(vantor::DelayTime::create(0.2f), vantor::RemoveSelf::create(true), nullptr));
}

std::string WebViewLoadLayer::eraseSchemePlace(const std::string& scheme, const std::string& url) {
    if (url.size() <= scheme.size()) return std::string();
    return url.substr(scheme.size());
}

void WebViewLoadLayer::onJSCallback(vantor::WebView* webView, const std::string& url) {
    if (url.find("ccjs://openUrl") != std::string::npos) {
        NativeBridge::openURL("http://" + eraseSchemePlace("ccjs://openUrl:", url));
    } else if (url.find("ccjs://friendDemand:") != std::string::npos) {
        // Recognised; the game has nothing to do for it.
    } else if (url.find("ccjs://goBack") != std::string::npos) {
        deleteAction();
    } else if (url.find("ccjs://goForward") != std::string::npos) {
        webView->goForward();
    } else if (url.find("ccjs://reload") != std::string::npos) {
        webView->reload();
    }
}

void WebViewLoadLayer::showLoadingEffect(vantor::Node* node, const std::string& plist, const vantor::Vec2& position,
                                         float scale) {
    vantor::SpriteFrameCache& cache = vantor::SpriteFrameCache::instance();
    // Frames are looked up by plain numbered names, so frames of the same name left by another
    // plist could be mixed in. The cache is shared: whoever needs the dropped frames by name has
    // to load them again.
    cache.removeSpriteFrames();
    cache.addSpriteFramesWithFile(plist);
    const std::vector<vantor::SpriteFrame*> frames = PlistAnimationSprite::numberedFrames();
    // Without this, frames.front() below would read from an empty vector; no sprite is added in
    // that case.
    if (frames.empty()) return;
    // The round time follows from the frame count: 10 frames take 0.6 s, then the sprite starts
    // over.
    vantor::Animation* animation = vantor::Animation::createWithSpriteFrames(frames, 0.06f);
    vantor::Sprite* sprite = vantor::Sprite::createWithSpriteFrame(frames.front());
    sprite->setScale(scale);
    sprite->setPosition(position);
    node->addChild(sprite, 10000);
    sprite->runAction(vantor::RepeatForever::create(vantor::Animate::create(animation)));
}

bool WebViewLoadLayer::onTouchBegan(vantor::Touch*, vantor::Event*) {
    QelConsoleUtil::Log("Touch WebViewLoadLayer!");
    return true;
}

void WebViewLoadLayer::onTouchMoved(vantor::Touch*, vantor::Event*) {}

void WebViewLoadLayer::onTouchEnded(vantor::Touch*, vantor::Event*) {}

void WebViewLoadLayer::onTouchCancelled(vantor::Touch*, vantor::Event*) {}
