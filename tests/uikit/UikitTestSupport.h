// Shared fixture of the UI kit suites: the game-library fixture (a fresh director, a
// temporary writable path with its own key-value store) running one empty scene, the
// generated placeholder pictures on the search path, fake font metrics, the debug log on
// (so tests can read its lines) and a touch injector.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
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

class UikitTest : public classestest::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        const char* binary = std::getenv("QM_BINARY_DIR");
        ASSERT_NE(binary, nullptr);
        vantor::FileUtils::instance().addSearchPath(std::string(binary) + "/assets");
        vantor::Fonts::instance().setFakeMetrics(true);
        ss::ResourceManager::getInstance()->reset();
        QelConsoleUtil::setVisibleLog(true);
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        GameTest::TearDown();
        vantor::SpriteFrameCache::instance().reset();
        vantor::TextureCache::instance().reset();
        ss::ResourceManager::getInstance()->reset();
    }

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

    vantor::Scene* scene = nullptr;
    vantor::TouchInjector touches;
};

} // namespace uikittest
