// Shared fixture of the footer and menu suites: the game-library fixture with a running
// scene, the placeholder assets on the search path, fake label metrics, the engine's fake
// HTTP service, a server base URL and a stored account.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "Tools/SaveData.h"
#include "audio/AudioEngine.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "text/Fonts.h"
#include "ui/Button.h"
#include "ui/Widget.h"

namespace footertest {

class FooterTest : public classestest::GameTest {
public:
    static constexpr const char* kHost = "http://game.test/";
    static constexpr const char* kUserId = "12345";

    void SetUp() override {
        GameTest::SetUp();
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        http = vantor::FakeHttpBackend::install();
        vantor::Fonts::instance().setFakeMetrics(true);
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(kHost);
        SaveData::saveString("user_master_id", kUserId);
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        frame();
    }
    void TearDown() override {
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        vantor::TextureCache::instance().reset();
        HostManager::resetInstance();
        vantor::Fonts::instance().reset();
        GameTest::TearDown();
    }

    /// Runs one frame (replies, timers, actions, the pool).
    void frame(float dt = 1.0f / 60) { director()->mainLoop(dt); }
    /// Runs frames of dt for seconds.
    void advance(float seconds, float dt = 1.0f / 60) {
        const int n = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < n; ++i) frame(dt);
    }

    /// The effects played since the last clearCalls, by file name ("button.mp3").
    static std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& c : vantor::AudioEngine::instance().calls()) {
            if (c.op == "playEffect") out.push_back(c.path.substr(c.path.rfind('/') + 1));
        }
        return out;
    }
    static void clearSounds() { vantor::AudioEngine::instance().clearCalls(); }

    /// The world centre of a node's content box.
    static vantor::Vec2 centreOf(vantor::Node* node) {
        const auto& s = node->getContentSize();
        return node->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2));
    }
    void tap(const vantor::Vec2& p) { vantor::TouchInjector().tap(p); }
    void tap(vantor::Node* node) { tap(centreOf(node)); }

    /// True when the sprite shows the picture whose path ends in rel.
    static bool shows(vantor::Node* node, const std::string& rel) {
        auto* sprite = dynamic_cast<vantor::Sprite*>(node);
        if (sprite == nullptr || sprite->getTexture() == nullptr) return false;
        const std::string key = vantor::TextureCache::instance().getKeyForTexture(sprite->getTexture());
        return key.size() >= rel.size() && key.compare(key.size() - rel.size(), rel.size(), rel) == 0;
    }
    /// True when the button's normal picture is the one whose path ends in rel.
    static bool buttonShows(vantor::Node* node, const std::string& rel) {
        auto* button = dynamic_cast<vantor::Button*>(node);
        return button != nullptr && shows(button->getNormalSprite(), rel);
    }

    /// The screen's header bar (at tag) stands at z with the title, and its return closes the
    /// screen. Run under ASSERT_NO_FATAL_FAILURE.
    static void expectHeaderReturnCloses(vantor::Node* screen, int tag, int z, const std::string& title) {
        auto* header = dynamic_cast<HeaderLayer*>(screen->getChildByTag(tag));
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getLocalZOrder(), z);
        EXPECT_EQ(header->getHeaderData()->getTitle(), title);
        header->getHeaderData()->getOnTouchReturnButton()();
        EXPECT_EQ(screen->getParent(), nullptr);
    }

    /// The body the request queue sends for a screen's body.
    static std::string suffixed(const std::string& body) {
        return body + "&application_version=1.01&os=android";
    }
    /// A w x h PNG of one colour.
    static std::string pngBytes(int w, int h) {
        std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 200);
        vantor::RefPtr<vantor::Image> image(new vantor::Image());
        image->release();
        image->initWithRawData(rgba.data(), rgba.size(), w, h, false);
        const std::vector<unsigned char> png = image->encodePNG(false);
        return std::string(png.begin(), png.end());
    }
    /// The calls sent to url (an exact match), oldest first.
    std::vector<size_t> callsTo(const std::string& url) const {
        std::vector<size_t> out;
        for (size_t i = 0; i < http->count(); ++i)
            if (http->call(i).url == url) out.push_back(i);
        return out;
    }
    /// Answers call i with body and lets the reply arrive.
    void reply(size_t i, const std::string& body) {
        ASSERT_TRUE(http->succeed(i, body));
        frame();
    }

    vantor::FakeHttpBackend* http = nullptr;
    vantor::Scene* scene = nullptr;
};

} // namespace footertest
