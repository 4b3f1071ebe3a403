// The in-app web page layer: its panel, its opening and closing, the first load and the
// "ccjs" commands of the pages.
#include "2d/Label.h"
#include "2d/Menu.h"
#include "Common/WebViewLoadLayer.h"
#include "DownloadsTestSupport.h"
#include "base/Log.h"
#include "ui/WebView.h"

namespace downloadstest {
namespace {

const char kPage[] = "http://127.0.0.1:9/user/index.php?p=page__help&user_master_id=12345";

class WebViewLoadLayerTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        useShippedAssets();
        QelConsoleUtil::setVisibleLog(true);
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }

    /// A layer added to the running scene as the callers add it.
    WebViewLoadLayer* open(const std::string& title = "ヘルプ", const std::string& header = "") {
        WebViewLoadLayer* layer = WebViewLoadLayer::create(kPage, title, header);
        scene->addChild(layer, 1000001);
        return layer;
    }
    void advance(float seconds) { director()->advance(seconds, 0.01f); }
    /// Every label text under node.
    static std::vector<std::string> labelTexts(vantor::Node* node) {
        std::vector<std::string> texts;
        for (vantor::Node* child : node->getChildren()) {
            if (auto* label = dynamic_cast<vantor::Label*>(child)) texts.push_back(label->getString());
            for (const auto& t : labelTexts(child)) texts.push_back(t);
        }
        return texts;
    }
    std::vector<std::string> effects() const {
        std::vector<std::string> paths;
        for (const auto& call : vantor::AudioEngine::instance().calls())
            if (call.op == "playEffect") paths.push_back(call.path);
        return paths;
    }

    vantor::LogCapture log;
    vantor::Scene* scene = nullptr;
};

TEST_F(WebViewLoadLayerTest, DefaultHeaderCarriesTheTitleOtherHeadersDoNot) {
    WebViewLoadLayer* layer = WebViewLoadLayer::create(kPage, "ヘルプ", "");
    EXPECT_TRUE(log.contains("WebViewLoadLayer::init()"));
    EXPECT_EQ(layer->getBaseLayer(), nullptr);  // nothing is built before the entry
    scene->addChild(layer, 1000001);
    ASSERT_NE(layer->getHeader(), nullptr);
    EXPECT_EQ(layer->getHeaderImage(), "init/Common/Header/header_wood.png");
    const std::vector<std::string> withTitle = labelTexts(layer->getHeader());
    EXPECT_NE(std::find(withTitle.begin(), withTitle.end(), "ヘルプ"), withTitle.end());
    EXPECT_NE(std::find(withTitle.begin(), withTitle.end(), "×"), withTitle.end());
    EXPECT_EQ(layer->getHeader()->getAnchorPoint(), vantor::Vec2(0.5f, 1));
    // Below the 42-point black strip: strip and header fill the 108-point band over the page.
    EXPECT_EQ(layer->getHeader()->getPosition(), vantor::Vec2(360, 1280 - 42));
    EXPECT_EQ(layer->getHeader()->getContentSize().height, 108 - 42);

    WebViewLoadLayer* other = open("ヘルプ", "init/Common/Header/header_green.png");
    EXPECT_EQ(other->getHeaderImage(), "init/Common/Header/header_green.png");
    EXPECT_EQ(labelTexts(other->getHeader()), std::vector<std::string>{"×"});
}

TEST_F(WebViewLoadLayerTest, OpensThenMakesTheWebViewAndHidesItDuringTheFirstLoad) {
    WebViewLoadLayer* layer = open();
    EXPECT_FLOAT_EQ(layer->getBaseLayer()->getScale(), 0.f);
    EXPECT_TRUE(layer->isFirstLoad());
    advance(0.1f);
    EXPECT_FLOAT_EQ(layer->getBaseLayer()->getScale(), 1.f);
    EXPECT_EQ(layer->getWebView(), nullptr);
    EXPECT_TRUE(effects().empty());
    advance(0.11f);
    vantor::WebView* view = layer->getWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(effects(), std::vector<std::string>{"init/SE/popup.mp3"});
    EXPECT_EQ(view->getLoadRequests(), std::vector<std::string>{kPage});
    EXPECT_TRUE(view->getScalesPageToFit());
    EXPECT_EQ(view->getParent(), layer->getPageArea());
    EXPECT_EQ(view->getContentSize(), vantor::Size(720, 1280 - 108));
    EXPECT_EQ(view->getPosition(), vantor::Vec2(360, (1280 - 108) / 2.f));
    EXPECT_EQ(layer->getLoadingCover()->getContentSize(), vantor::Size(700, 1260));
    EXPECT_TRUE(log.contains(std::string("_url = ") + kPage));

    EXPECT_TRUE(view->simulateNavigation(kPage));
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(layer->getLoadingCover()->isVisible());
    view->simulateFinishLoading(kPage);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(layer->getLoadingCover()->isVisible());
    EXPECT_FALSE(layer->isFirstLoad());

    // A later page inside the view does not hide it again.
    EXPECT_TRUE(view->simulateNavigation("http://127.0.0.1:9/user/index.php?p=page__info"));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->getVisibilityChanges(), (std::vector<bool>{false, true}));
}

TEST_F(WebViewLoadLayerTest, CcjsCommands) {
    struct Case {
        std::string address;
        std::string opened;  // the URL handed outside the game, "" for none
        bool closes;
        int forwards, reloads;
    };
    const Case cases[] = {
        {"ccjs://openUrl:127.0.0.1:8080/web/list.php?id=1", "http://127.0.0.1:8080/web/list.php?id=1", false, 0, 0},
        {"ccjs://openUrl:", "http://", false, 0, 0},
        {"ccjs://friendDemand:3", "", false, 0, 0},
        {"ccjs://friendDemand:ccjs://goBack", "", false, 0, 0},
        {"ccjs://goBack", "", true, 0, 0},
        {"ccjs://goForward", "", false, 1, 0},
        {"ccjs://reload", "", false, 0, 1},
        {"ccjs://somethingElse", "", false, 0, 0},
        // A command counts wherever it occurs, and the earlier one of the order wins.
        {"ccjs://reload#ccjs://goBack", "", true, 0, 0},
        {"ccjs://reload?ccjs://goForward", "", false, 1, 0},
        {"ccjs://goBack/ccjs://openUrl:h/p", "http://cjs://openUrl:h/p", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        WebViewLoadLayer* layer = open();
        advance(0.21f);
        vantor::WebView* view = layer->getWebView();
        ASSERT_NE(view, nullptr);
        log.clear();
        vantor::AudioEngine::instance().clearCalls();

        EXPECT_FALSE(view->simulateNavigation(c.address));  // never loaded as a page
        if (c.opened.empty()) {
            EXPECT_FALSE(log.contains("InterfaceJNI::openURL"));
        } else {
            EXPECT_TRUE(log.contains("start Static InterfaceJNI::openURL():[" + c.opened + "]"));
        }
        EXPECT_EQ(view->getGoForwardCount(), c.forwards);
        EXPECT_EQ(view->getReloadCount(), c.reloads);
        EXPECT_EQ(view->getURL(), "");

        vantor::RefPtr<WebViewLoadLayer> hold(layer);
        advance(0.1f);
        EXPECT_FLOAT_EQ(layer->getBaseLayer()->getScale(), c.closes ? 0.f : 1.f);
        advance(0.11f);
        EXPECT_EQ(layer->getParent() == nullptr, c.closes);
        EXPECT_TRUE(effects().empty());  // goBack closes without the button sound
        if (!c.closes) layer->removeFromParent();
    }
}

TEST_F(WebViewLoadLayerTest, CloseButtonAndSwallowedTouches) {
    int below = 0;
    addTouchCounter(scene, below);

    WebViewLoadLayer* layer = open();
    advance(0.3f);
    vantor::RefPtr<WebViewLoadLayer> hold(layer);
    vantor::TouchInjector touch;
    touch.tap(vantor::Vec2(360, 500));  // on the page area
    touch.tap(vantor::Vec2(5, 5));      // in a corner
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(log.contains("Touch WebViewLoadLayer!"));
    EXPECT_NE(layer->getParent(), nullptr);

    // The "×" sits 45 points in from the bar's right end, 8 above its middle.
    vantor::Sprite* header = layer->getHeader();
    const vantor::Vec2 cross = header->convertToWorldSpace(
        vantor::Vec2(header->getContentSize().width - 45, header->getContentSize().height / 2 + 8));
    vantor::AudioEngine::instance().clearCalls();
    touch.tap(cross);
    EXPECT_EQ(effects(), std::vector<std::string>{"init/SE/button.mp3"});
    advance(0.21f);
    EXPECT_EQ(layer->getParent(), nullptr);
    EXPECT_EQ(below, 0);
}

TEST_F(WebViewLoadLayerTest, EraseSchemePlaceCutsByLengthOnly) {
    WebViewLoadLayer* layer = WebViewLoadLayer::create(kPage, "", "");
    EXPECT_EQ(layer->eraseSchemePlace("ccjs://openUrl:", "ccjs://openUrl:host/path"), "host/path");
    EXPECT_EQ(layer->eraseSchemePlace("abc", "xyzdef"), "def");
    EXPECT_EQ(layer->eraseSchemePlace("ccjs://openUrl:", "short"), "");
}

} // namespace
} // namespace downloadstest
