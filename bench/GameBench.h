// The game's screens in one benchmark process: a writable folder of its own, the 720 x 1280
// design size, quiet logs, the player "1" and a running scene to add the screen to; on
// leaving, every singleton the screens touch is reset and the folder removed, so one
// benchmark leaves nothing behind for the next.
//
// What differs between the benches is asked for in GameBenchOptions: the placeholder
// pictures (QM_ASSETS_DIR, given by the build), measured fonts without font files, the
// in-process HTTP answers, the server's host name and a first frame run at once.
#pragma once

#include <filesystem>
#include <string>

#include <cstdlib>
#include <ctime>

#include "2d/Scene.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "image/TextureCache.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/TalkSocket.h"
#include "net/TalkSocketArea.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "text/Fonts.h"

/// The calling thread's CPU time in microseconds: the machine may be shared, and waiting
/// for a core is not the screen's cost.
inline double threadCpuMicros() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

struct GameBenchOptions {
    explicit GameBenchOptions(const char* benchName) : name(benchName) {}
    GameBenchOptions& withoutAssets() {
        assets = false;
        return *this;
    }
    GameBenchOptions& withRealFonts() {
        fakeFonts = false;
        return *this;
    }
    GameBenchOptions& withFakeHttp(const char* hostName) {
        fakeHttp = true;
        host = hostName;
        return *this;
    }
    GameBenchOptions& withHost(const char* hostName) {
        host = hostName;
        return *this;
    }
    GameBenchOptions& withFirstFrame() {
        firstFrame = true;
        return *this;
    }

    /// Part of the temporary folder's name.
    const char* name;
    /// The placeholder pictures on the search path.
    bool assets = true;
    /// Fonts measured without font files (what the tests use).
    bool fakeFonts = true;
    /// Every HTTP request answered inside the process (nothing leaves it).
    bool fakeHttp = false;
    /// The game server's host name, when one is set.
    const char* host = nullptr;
    /// One frame run after the scene starts.
    bool firstFrame = false;
};

class GameBenchSetting {
public:
    explicit GameBenchSetting(const GameBenchOptions& options) {
        std::string pattern = "/tmp/qm-" + std::string(options.name) + "-bench-XXXXXX";
        root = std::string(::mkdtemp(pattern.data())) + "/";
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
#ifdef QM_ASSETS_DIR
        if (options.assets) vantor::FileUtils::instance().addSearchPath(QM_ASSETS_DIR);
#endif
        vantor::KeyValueStore::instance().reopen();
        vantor::Director::resetInstance();
        vantor::Director::getInstance()->setFrameSize(720, 1280);
        vantor::Director::getInstance()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        if (options.fakeFonts) vantor::Fonts::instance().setFakeMetrics(true);
        QelConsoleUtil::setVisibleLog(false);
        if (options.fakeHttp) {
            vantor::HttpClient::destroyInstance();
            HttpConnectNew::resetQueue();
            vantor::FakeHttpBackend::install();
        }
        if (options.host != nullptr) {
            HostManager::resetInstance();
            HostManager::getInstance()->setHostName(options.host);
        }
        SaveData::saveString("user_master_id", "1");
        AlreadyReadThreadStorage::resetInstance();
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        if (options.firstFrame) vantor::Director::getInstance()->mainLoop(0.f);
    }
    ~GameBenchSetting() {
        vantor::Director::resetInstance();
        vantor::AutoreleasePool::instance().drain();
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        TalkSocket::resetInstance();
        TalkSocketArea::resetInstance();
        AlreadyReadThreadStorage::resetInstance();
        HostManager::resetInstance();
        vantor::TextureCache::instance().reset();
        vantor::Fonts::instance().reset();
        vantor::FileUtils::instance().reset();
        vantor::KeyValueStore::instance().reopen();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    GameBenchSetting(const GameBenchSetting&) = delete;
    GameBenchSetting& operator=(const GameBenchSetting&) = delete;

    std::string root;
    vantor::Scene* scene = nullptr;
};
