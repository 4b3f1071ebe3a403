// The web view: a page of the game server shown inside a screen.
//
// There is no browser here. The view keeps what the screen asked of it (the pages it
// was told to load, scale-to-fit, its size and visibility, how often it went forward
// or reloaded), writes every load to the engine log ("WebView: load <url>"), and the
// page's side of the conversation is played by the host or a test through the
// simulate... calls:
// - simulateNavigation(url): the page navigates. An address of the JavaScript interface
//   scheme ("ccjs" unless set otherwise; compared without case) is not loaded: the
//   scheme callback gets the full address ("ccjs://goBack") and nothing else happens.
//   Any other address goes to the should-start-loading callback (no callback = allow);
//   when allowed it becomes the current page.
// - simulateFinishLoading(url): the page finished loading; did-finish-loading gets url.
// loadURL(url) from the screen records and logs the load; nothing answers it until
// the page's side does. With auto-load on (the host turns it on; off in tests) each
// load plays itself at the start of the next frame: simulateNavigation(url) and, when
// allowed, simulateFinishLoading(url), so screens waiting for their first page show it.
//
// Callbacks run on the main thread and may remove the view. A view removed from its
// parent is gone with it, as a native view would be.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "2d/Node.h"

namespace vantor {

class WebView : public Node {
public:
    using ShouldStartLoading = std::function<bool(WebView* view, const std::string& url)>;
    using LoadingCallback = std::function<void(WebView* view, const std::string& url)>;

    /// An empty view (content size 0, anchor (0.5, 0.5) counting for the position).
    static WebView* create();
    bool init() override;

    /// Asks for a page (see the header comment).
    void loadURL(const std::string& url);
    /// The page shown now: the last allowed navigation ("" before the first).
    const std::string& getURL() const { return currentURL_; }
    void setScalesPageToFit(bool scales);
    bool getScalesPageToFit() const { return scalesPageToFit_; }
    void goForward();
    void reload();

    void setOnShouldStartLoading(const ShouldStartLoading& callback) { onShouldStart_ = callback; }
    void setOnDidFinishLoading(const LoadingCallback& callback) { onDidFinish_ = callback; }
    /// Gets the full address of every navigation to the JavaScript interface scheme.
    void setOnJSCallback(const LoadingCallback& callback) { onJSCallback_ = callback; }
    /// The scheme handed to the JS callback instead of being loaded (without "://").
    void setJavascriptInterfaceScheme(const std::string& scheme) { scheme_ = scheme; }
    const std::string& getJavascriptInterfaceScheme() const { return scheme_; }

    void setVisible(bool visible) override;

    // --- The page's side (host and tests) ---
    /// The page navigates to url. Returns true when the page was loaded.
    bool simulateNavigation(const std::string& url);
    /// The page finished loading url.
    void simulateFinishLoading(const std::string& url);
    /// When on (process wide), each load plays its navigation and finish one frame later.
    static void setAutoLoad(bool on);
    static bool isAutoLoad();

    // --- What the view was asked (tests) ---
    /// Every loadURL address, in order, the refused and scheme ones included.
    const std::vector<std::string>& getLoadRequests() const { return loadRequests_; }
    int getGoForwardCount() const { return goForwardCount_; }
    int getReloadCount() const { return reloadCount_; }
    /// Each visibility change, in order (true = shown).
    const std::vector<bool>& getVisibilityChanges() const { return visibilityChanges_; }
    /// Every web view alive now, oldest first.
    static std::vector<WebView*> liveWebViews();

    ~WebView() override;

protected:
    WebView() = default;

private:
    bool isSchemeAddress(const std::string& url) const;
    bool navigate(const std::string& url);

    std::string currentURL_;
    std::string scheme_ = "ccjs";
    bool scalesPageToFit_ = false;
    int goForwardCount_ = 0;
    int reloadCount_ = 0;
    std::vector<std::string> loadRequests_;
    std::vector<bool> visibilityChanges_;
    ShouldStartLoading onShouldStart_;
    LoadingCallback onDidFinish_;
    LoadingCallback onJSCallback_;
};

} // namespace vantor
