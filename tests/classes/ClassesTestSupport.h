// Shared fixture of the game-library suites: a fresh director, a temporary writable
// path with its own key-value store, the debug log off, and helpers for files.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Tools/QelConsoleUtil.h"
#include "vantor.h"
#include "audio/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"

namespace classestest {

/// The children of parent that are T, in child order.
template <class T>
std::vector<T*> childrenOf(vantor::Node* parent) {
    std::vector<T*> out;
    for (vantor::Node* c : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

/// The texts of every label at or under node, depth first in child order.
inline std::vector<std::string> textsUnder(vantor::Node* node) {
    std::vector<std::string> out;
    if (node == nullptr) return out;
    if (auto* label = dynamic_cast<vantor::Label*>(node)) out.push_back(label->getString());
    for (vantor::Node* child : node->getChildren())
        for (const std::string& t : textsUnder(child)) out.push_back(t);
    return out;
}

class GameTest : public ::testing::Test {
public:
    void SetUp() override {
        char pattern[] = "/tmp/qm-classes-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
        vantor::KeyValueStore::instance().reopen();
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        vantor::AudioEngine::instance().reset();
        QelConsoleUtil::setVisibleLog(false);
    }
    void TearDown() override {
        vantor::Director::resetInstance();
        vantor::MainThreadQueue::instance().clear();
        vantor::AutoreleasePool::instance().drain();
        vantor::AudioEngine::instance().reset();
        vantor::KeyValueStore::instance().reopen();
        vantor::FileUtils::instance().reset();
        QelConsoleUtil::setVisibleLog(false);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    vantor::Director* director() { return vantor::Director::getInstance(); }
    /// The writable path, ending in "/".
    std::string writable() const { return root + "/"; }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    /// Makes node claim every touch it is offered and count it in `count`: what lies under
    /// a screen under test, where a touch the screen lets through shows up.
    static void countTouches(vantor::Node* node, int& count, bool swallow = false) {
        auto* listener = vantor::EventListenerTouchOneByOne::create();
        if (swallow) listener->setSwallowTouches(true);
        listener->onTouchBegan = [&count](vantor::Touch*, vantor::Event*) {
            ++count;
            return true;
        };
        vantor::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }
    /// The children of parent that are T, in child order.
    template <class T>
    static std::vector<T*> childrenOf(vantor::Node* parent) { return classestest::childrenOf<T>(parent); }
    /// A layer at z of parent that claims and counts every touch it is offered (see countTouches).
    static vantor::Layer* addTouchCounter(vantor::Node* parent, int& count, int z = 0, bool swallow = false) {
        auto* below = vantor::Layer::create();
        countTouches(below, count, swallow);
        parent->addChild(below, z);
        return below;
    }

    std::string root;
};

} // namespace classestest
