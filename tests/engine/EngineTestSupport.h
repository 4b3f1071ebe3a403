// Shared fixture and probes of the engine suites: a fresh director per case and nodes
// that record their life-cycle and draw calls into one event log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "MediaTestSupport.h"
#include "base/Log.h"
#include "image/SpriteFrameCache.h"
#include "image/TextureCache.h"
#include "text/Fonts.h"
#include "vantor.h"

namespace enginetest {

using Events = std::vector<std::string>;

/// A node that logs "enter:N", "exit:N", "finish:N" (onEnterTransitionDidFinish) and
/// "draw:N" into a shared log, each before the base hook runs (so a parent's line comes
/// before its children's).
template <class Base>
class ProbeOf : public Base {
public:
    static ProbeOf* create(const std::string& name, Events* log) {
        auto* p = new ProbeOf();
        p->log_ = log;
        p->setName(name);
        if (!p->init()) {
            delete p;
            return nullptr;
        }
        p->autorelease();
        return p;
    }
    void onEnter() override {
        log_->push_back("enter:" + this->getName());
        Base::onEnter();
    }
    void onExit() override {
        log_->push_back("exit:" + this->getName());
        Base::onExit();
    }
    void onEnterTransitionDidFinish() override {
        log_->push_back("finish:" + this->getName());
        Base::onEnterTransitionDidFinish();
    }
    void draw(vantor::Renderer* r, const vantor::Mat4& t, uint32_t f) override {
        Base::draw(r, t, f);
        log_->push_back("draw:" + this->getName());
    }

private:
    Events* log_ = nullptr;
};

using ProbeNode = ProbeOf<vantor::Node>;
using ProbeScene = ProbeOf<vantor::Scene>;
using ProbeLayer = ProbeOf<vantor::Layer>;

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
    }
    void TearDown() override {
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::AutoreleasePool::instance().drain();
    }
    vantor::Director* director() { return vantor::Director::getInstance(); }
    /// The probes' log; a member so that the teardown's exits can still write to it.
    Events log;
    /// Runs a plain scene and returns it.
    vantor::Scene* runScene() {
        auto* scene = vantor::Scene::create();
        director()->runWithScene(scene);
        return scene;
    }
    /// Runs n frames of dt.
    void frames(int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) director()->mainLoop(dt);
    }
};

/// An engine test whose text is measured with the fake font metrics (ASCII letters half the
/// size wide, others the size, lines 1.2 sizes high), put back afterwards.
class FakeFontsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        vantor::Fonts::instance().setFakeMetrics(true);
    }
    void TearDown() override {
        EngineTest::TearDown();
        vantor::Fonts::instance().reset();
    }
};

/// A suite of the picture caches: both caches empty before and after each case, a temporary
/// folder for its files and the engine's log kept quiet (and readable).
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SpriteFrameCache::instance().reset();
        vantor::TextureCache::instance().reset();
    }
    void TearDown() override {
        vantor::SpriteFrameCache::instance().reset();
        vantor::TextureCache::instance().reset();
        vantor::AutoreleasePool::instance().drain();
    }
    media_test::TempDir dir;
    vantor::LogCapture quiet;
};

} // namespace enginetest
