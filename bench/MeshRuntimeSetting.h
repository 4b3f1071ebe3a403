// The set-up around an avatar benchmark in the game: a writable folder of its own, the
// director at the design size, and the Mesh2D runtime started on the bench's clock and
// allocator; all of it undone, and the folder removed, at the end.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "Mesh2D.h"
#include "base/Ref.h"
#include "base/Director.h"
#include "framework/Mesh2DFramework.h"
#include "image/TextureCache.h"
#include "mesh2d_platform/PlatformManager.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"
#include "util/UtSystem.h"

namespace benchmodel {

class RuntimeSetting {
public:
    // pattern: the folder's mkdtemp pattern; withStore: the key-value store is opened afresh
    // in the folder (and again after it).
    RuntimeSetting(std::string pattern, mesh2d::LDAllocator* allocator, mesh2d::ClockFunc clock, bool withStore)
        : withStore_(withStore) {
        root = std::string(::mkdtemp(pattern.data())) + "/";
        vantor::FileUtils& files = vantor::FileUtils::instance();
        files.reset();
        files.setWritablePath(root);
        files.setSearchPaths({root + "Resources/"});
        if (withStore_) vantor::KeyValueStore::instance().reopen();
        vantor::Director::resetInstance();
        vantor::Director::getInstance()->setFrameSize(720, 1280);
        vantor::Director::getInstance()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        mesh2d::UtSystem::setClock(clock);
        mesh2d::Mesh2D::init(allocator);
        mesh2d::framework::Mesh2DFramework::setPlatformManager(&manager);
    }
    ~RuntimeSetting() {
        vantor::Director::resetInstance();
        vantor::AutoreleasePool::instance().drain();
        vantor::TextureCache::instance().reset();
        mesh2d::framework::Mesh2DFramework::setPlatformManager(nullptr);
        mesh2d::Mesh2D::dispose();
        mesh2d::UtSystem::setClock(nullptr);
        vantor::FileUtils::instance().reset();
        if (withStore_) vantor::KeyValueStore::instance().reopen();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    RuntimeSetting(const RuntimeSetting&) = delete;
    RuntimeSetting& operator=(const RuntimeSetting&) = delete;

    std::string root;
    PlatformManager manager;

private:
    bool withStore_;
};

}  // namespace benchmodel
