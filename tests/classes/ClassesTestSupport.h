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

#include "Tools/QelConsoleUtil.h"
#include "vantor.h"
#include "audio/AudioEngine.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"

namespace classestest {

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

    std::string root;
};

} // namespace classestest
