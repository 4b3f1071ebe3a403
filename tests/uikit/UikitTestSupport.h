// Shared fixture of the UI kit suites: a fresh director running one empty scene, a
// temporary writable path with its own key-value store, the generated placeholder
// pictures on the search path, fake font metrics, the debug log on (so tests can read
// its lines) and a touch injector.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "Tools/QelConsoleUtil.h"
#include "audio/AudioEngine.h"
#include "image/SpriteFrameCache.h"
#include "image/TextureCache.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "ss/SS5Player.h"
#include "text/Fonts.h"
#include "vantor.h"

namespace uikittest {

constexpr float kFrame = 1.f / 60.f;

class UikitTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/qm-uikit-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        vantor::FileUtils::instance().addSearchPath(std::string(binary) + "/assets");
        vantor::KeyValueStore::instance().reopen();
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        vantor::AudioEngine::instance().reset();
        vantor::Fonts::instance().setFakeMetrics(true);
        ss::ResourceManager::getInstance()->reset();
        QelConsoleUtil::setVisibleLog(true);
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::AutoreleasePool::instance().drain();
        vantor::AudioEngine::instance().reset();
        vantor::SpriteFrameCache::instance().reset();
        vantor::TextureCache::instance().reset();
        ss::ResourceManager::getInstance()->reset();
        vantor::KeyValueStore::instance().reopen();
        vantor::FileUtils::instance().reset();
        QelConsoleUtil::setVisibleLog(false);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    vantor::Director* director() { return vantor::Director::getInstance(); }
    /// One frame of dt.
    void frame(float dt = kFrame) { director()->mainLoop(dt); }
    /// Frames of 1/60 s until seconds have passed.
    void advance(float seconds) { director()->advance(seconds, kFrame); }

    /// The paths of the sound effects played so far, in order.
    static std::vector<std::string> effectsPlayed() {
        std::vector<std::string> out;
        for (const auto& call : vantor::AudioEngine::instance().calls())
            if (call.op == "playEffect") out.push_back(call.path);
        return out;
    }

    std::string root;
    vantor::Scene* scene = nullptr;
    vantor::TouchInjector touches;
};

} // namespace uikittest
