/*
 * Records what a screen asks of a web page and routes navigations to the callbacks. Both
 * simulateNavigation() and an auto-played loadURL() go through navigate(), which sorts out scheme
 * addresses, asks for permission and only then changes currentURL_. A process-wide list, filled by
 * init() and emptied by the destructor, tracks the live views.
 */
#include "ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "base/Log.h"
#include "base/MainThreadQueue.h"

namespace vantor {

namespace {

// Holds plain pointers that own nothing, so a view must take itself out before it dies.
std::vector<WebView*>& liveViews() {
    static std::vector<WebView*> views;
    return views;
}

bool& autoLoad() {
    static bool on = false;
    return on;
}

} // namespace

WebView* WebView::create() {
    auto* view = new WebView();
    return autoreleaseIfInit(view, view->init());
}

bool WebView::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    liveViews().push_back(this);
    return true;
}

WebView::~WebView() {
    auto& views = liveViews();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
}

std::vector<WebView*> WebView::liveWebViews() { return liveViews(); }

void WebView::setAutoLoad(bool on) { autoLoad() = on; }

bool WebView::isAutoLoad() { return autoLoad(); }

bool WebView::isSchemeAddress(const std::string& url) const {
    if (scheme_.empty() || url.size() <= scheme_.size() || url[scheme_.size()] != ':') return false;
    for (size_t i = 0; i < scheme_.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != std::tolower(static_cast<unsigned char>(scheme_[i])))
            return false;
    return true;
}

bool WebView::navigate(const std::string& url) {
    RefPtr<WebView> hold(this);
    if (isSchemeAddress(url)) {
        if (onJSCallback_) onJSCallback_(this, url);
        return false;
    }
    bool allowed = onShouldStart_ ? onShouldStart_(this, url) : true;
    if (!allowed) return false;
    currentURL_ = url;
    return true;
}

void WebView::loadURL(const std::string& url) {
    loadRequests_.push_back(url);
    log("WebView: load %s", url.c_str());
    if (!autoLoad()) return;
    // A queued load does not keep the view alive: if the view is gone when the task runs, the task
    // does nothing. A refused or scheme address gets no finish report.
    WeakRef<WebView> weak(this);
    MainThreadQueue::instance().post([weak, url] {
        RefPtr<WebView> view(weak.get());
        if (view && view->navigate(url)) view->simulateFinishLoading(url);
    });
}

bool WebView::simulateNavigation(const std::string& url) { return navigate(url); }

void WebView::simulateFinishLoading(const std::string& url) {
    if (!onDidFinish_) return;
    RefPtr<WebView> hold(this);
    onDidFinish_(this, url);
}

void WebView::setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }

void WebView::goForward() {
    ++goForwardCount_;
    log("WebView: go forward");
}

void WebView::reload() {
    ++reloadCount_;
    log("WebView: reload %s", currentURL_.c_str());
}

void WebView::setVisible(bool visible) {
    Node::setVisible(visible);
    visibilityChanges_.push_back(visible);
}

} // namespace vantor
