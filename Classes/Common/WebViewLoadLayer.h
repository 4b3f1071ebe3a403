// A web page of the game server inside the game: a full-screen panel with a title bar
// and a close button over a white page area, in which the engine's web view loads the
// page. Callers build the page URL, pass a title and add the layer to their scene
// (z-order 1000001, above everything).
//
// Nothing is built until the layer enters the scene. Then it opens (the panel grows from
// nothing in 0.1 s) and 0.2 s later makes the web view. During the first load a black
// cover fills the white frame and the web view is hidden; once the first page has
// finished loading the view stays shown through later navigations.
//
// Pages talk back by navigating to "ccjs" addresses, which the web view hands to
// onJSCallback instead of loading. The first command whose text occurs anywhere in the
// address wins, in this order:
//   "ccjs://openUrl"        "http://" + the address without its first 15 characters
//                           (the length of "ccjs://openUrl:") opens outside the game
//   "ccjs://friendDemand:"  recognised and ignored (nothing after it is looked at)
//   "ccjs://goBack"         closes the layer, as the close button does (without its sound)
//   "ccjs://goForward"      the web view goes forward in its history
//   "ccjs://reload"         the web view reloads the page
// Any other "ccjs" address does nothing.
//
// While shown, the layer swallows every touch. Main thread only.
#pragma once

#include <string>

#include "2d/Layer.h"
#include "math/Math.h"

namespace vantor {
class EventListenerTouchOneByOne;
class Node;
class Sprite;
class WebView;
}

class WebViewLoadLayer : public vantor::Layer {
public:
    /// The picture of the default title bar (used when headerImage is empty).
    static constexpr const char* kDefaultHeaderImage = "init/Common/Header/header_wood.png";

    /// A new autoreleased layer; null when init fails. An empty headerImage selects the
    /// default title bar with the title label; any other picture is the bar, unlabelled.
    static WebViewLoadLayer* create(const std::string& url, const std::string& title, const std::string& headerImage);

    ~WebViewLoadLayer() override;
    void onEnter() override;
    bool onTouchBegan(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchMoved(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchEnded(vantor::Touch* touch, vantor::Event* event) override;
    void onTouchCancelled(vantor::Touch* touch, vantor::Event* event) override;
    virtual bool init(const std::string& url, const std::string& title, const std::string& headerImage);

    /// The web view's callback for addresses of the "ccjs" scheme.
    void onJSCallback(vantor::WebView* webView, const std::string& url);
    /// Opening: the base layer grows to scale 1 in 0.1 s; 0.2 s in, the popup sound plays
    /// and the web view is made.
    void popupAction();
    /// Closing: the base layer shrinks to 0 in 0.1 s; 0.2 s in, the layer leaves its parent.
    void deleteAction();
    /// url without its first scheme.size() characters (whatever they are).
    std::string eraseSchemePlace(const std::string& scheme, const std::string& url);
    /// Empties the sprite-frame cache, loads plist and adds to node (z 10000) a sprite
    /// that repeats the frames "01.png", "02.png", ... (up to the first missing, at most
    /// 99) at 0.06 s each, scaled by scale, at position.
    void showLoadingEffect(vantor::Node* node, const std::string& plist, const vantor::Vec2& position, float scale);

    // --- What was built (tests) ---
    vantor::Node* getBaseLayer() const { return _base_layer; }
    vantor::Sprite* getPageArea() const { return _page_area; }
    vantor::Sprite* getLoadingCover() const { return _loading_cover; }
    vantor::Sprite* getHeader() const { return _header; }
    /// The web view once made (0.2 s after the opening started), else null.
    vantor::WebView* getWebView() const { return _web_view; }
    bool isFirstLoad() const { return _first_load; }
    const std::string& getHeaderImage() const { return _header_image; }

protected:
    WebViewLoadLayer() = default;

private:
    void setupTouch();
    void createBaseLayer();
    void createPageArea();
    void createLoadingCover();
    void createHeader();
    void createWebView();
    void onTouchCloseButton();

    vantor::EventListenerTouchOneByOne* _touch_listener = nullptr;
    vantor::Sprite* _page_area = nullptr;
    vantor::Sprite* _loading_cover = nullptr;
    bool _first_load = false;
    vantor::Sprite* _header = nullptr;
    vantor::Layer* _base_layer = nullptr;
    std::string _url;
    std::string _title;
    std::string _header_image;
    vantor::WebView* _web_view = nullptr;
};
