// The media fetchers' hot paths against a development server started on loopback:
//
//   BM_ThumbnailRows    100 list rows showing the thumbnails of 20 users, all asked for at
//                       once as a list lays out, through the request queue (one request in
//                       flight): ms_per_thumbnail is the wall time until every row shows its
//                       picture, over 100; requests is what went out and duplicates how many
//                       of them asked for a user whose first reply had not come yet.
//   BM_CacheHit         getThumbnailRequest for a user already in the texture cache, the
//                       path every later row takes: the Time column is the time per call.
//                       Goal: under 1 us.
//
// Needs node and the devserver folder (QM_SOURCE_DIR/devserver); skipped without them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "Scene/Talk/MediaTextureKey.h"
#include "Scene/Talk/TalkScene.h"
#include "Tools/QelConsoleUtil.h"
#include "Tools/SaveData.h"
#include "base/Director.h"
#include "base/MainThreadQueue.h"
#include "base/Ref.h"
#include "image/TextureCache.h"
#include "json/json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"

namespace fs = std::filesystem;

namespace {

// A development server of its own on a copy of the seed data, ended with the benchmark.
class Server {
public:
    Server() {
        const char* source = std::getenv("QM_SOURCE_DIR");
        const std::string root = source != nullptr ? source : QM_DEFAULT_SOURCE_DIR;
        char pattern[] = "/tmp/qm-media-bench-XXXXXX";
        dir = ::mkdtemp(pattern);
        std::error_code ec;
        fs::copy(root + "/devserver/data", dir + "/data", fs::copy_options::recursive, ec);
        if (ec) return;
        int out[2];
        if (::pipe(out) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            const std::string index = root + "/devserver/index.js", data = dir + "/data";
            ::execlp("node", "node", index.c_str(), "--port", "0", "--data", data.c_str(), "--lifetime", "600",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* lines = ::fdopen(out[0], "r");
        char line[512] = {0};
        if (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
            char url[400] = {0};
            int port = 0;
            if (std::sscanf(line, "port %d %399s", &port, url) == 2) base = url;
        }
        reader = lines;
    }
    ~Server() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        if (reader != nullptr) std::fclose(reader);
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string base;  ///< ends in "/"; empty when the server did not start

private:
    std::string dir;
    pid_t pid = -1;
    FILE* reader = nullptr;
};

class Setting {
public:
    Setting() {
        char pattern[] = "/tmp/qm-media-bench-w-XXXXXX";
        root = std::string(::mkdtemp(pattern)) + "/";
        vantor::FileUtils::instance().reset();
        vantor::FileUtils::instance().setWritablePath(root);
        vantor::KeyValueStore::instance().reopen();
        vantor::MainThreadQueue::instance().setMainThread(std::this_thread::get_id());
        vantor::Director::resetInstance();
        vantor::Director::getInstance()->setFrameSize(720, 1280);
        QelConsoleUtil::setVisibleLog(false);
        SaveData::saveString("user_master_id", "1");
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(server.base);
        scene = vantor::Scene::create();
        vantor::Director::getInstance()->runWithScene(scene);
        frame();
    }
    ~Setting() {
        vantor::Director::resetInstance();
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        vantor::AutoreleasePool::instance().drain();
        vantor::TextureCache::instance().reset();
        HostManager::resetInstance();
        vantor::FileUtils::instance().reset();
        vantor::KeyValueStore::instance().reopen();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void frame() {
        vantor::Director::getInstance()->mainLoop(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    /// Frames until the queue is empty (at most 60 s).
    static bool drain() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!HttpConnectNew::getRequestList().empty()) {
            if (std::chrono::steady_clock::now() > end) return false;
            frame();
        }
        return true;
    }
    /// n users of the server: the seeded ones, and new accounts for the rest.
    std::vector<int> users(int n) {
        std::vector<int> ids = {1, 2, 3, 4, 5};
        while (static_cast<int>(ids.size()) < n) {
            HttpConnectNew::sendHttpRequest(scene, server.base + "user/user_regist.php", "", [&ids](const std::string& body) {
                std::string err;
                const int id = std::atoi(json11::Json::parse(body, err)["user_master_id"].string_value().c_str());
                if (id > 0) ids.push_back(id);
            });
            if (!drain()) break;
        }
        ids.resize(std::min<size_t>(ids.size(), n));
        return ids;
    }

    Server server;
    std::string root;
    vantor::Scene* scene = nullptr;
};

void BM_ThumbnailRows(benchmark::State& state) {
    Setting setting;
    if (setting.server.base.empty()) {
        state.SkipWithError("no development server (node and QM_SOURCE_DIR/devserver needed)");
        return;
    }
    const std::vector<int> users = setting.users(20);
    constexpr int kRows = 100;
    double totalMs = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        vantor::TextureCache::instance().reset();
        std::vector<vantor::Sprite*> rows;
        for (int r = 0; r < kRows; ++r) {
            vantor::Sprite* row = vantor::Sprite::create();
            setting.scene->addChild(row);
            rows.push_back(row);
        }
        const int before = HttpConnectNew::getNewCount();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRows; ++r) TalkScene::getThumbnailRequest(rows[r], users[r % users.size()]);
        Setting::drain();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        requests = HttpConnectNew::getNewCount() - before;
        for (int r = 0; r < kRows; ++r) {
            const std::string key = MediaTextureKey::avatar(users[r % users.size()]);
            if (rows[r]->getTexture() != vantor::TextureCache::instance().getTextureForKey(key)) {
                state.SkipWithError("a row did not get its thumbnail");
            }
            rows[r]->removeFromParent();
        }
        state.ResumeTiming();
    }
    state.counters["ms_per_thumbnail"] = totalMs / static_cast<double>(state.iterations()) / kRows;
    state.counters["requests"] = requests;
    state.counters["duplicates"] = requests - static_cast<int>(users.size());
    state.counters["users"] = static_cast<double>(users.size());
}
BENCHMARK(BM_ThumbnailRows)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state) {
    Setting setting;
    if (setting.server.base.empty()) {
        state.SkipWithError("no development server (node and QM_SOURCE_DIR/devserver needed)");
        return;
    }
    vantor::Sprite* row = vantor::Sprite::create();
    setting.scene->addChild(row);
    TalkScene::getThumbnailRequest(row, 2);
    Setting::drain();
    if (vantor::TextureCache::instance().getTextureForKey(MediaTextureKey::avatar(2)) == nullptr) {
        state.SkipWithError("the thumbnail never arrived");
        return;
    }
    for (auto _ : state) TalkScene::getThumbnailRequest(row, 2);
}
BENCHMARK(BM_CacheHit)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
