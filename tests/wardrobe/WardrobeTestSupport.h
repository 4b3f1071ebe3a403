// Shared fixture of the wardrobe suites: the footer fixture (running scene, placeholder
// assets, fake HTTP, a stored account) with the downloaded pictures on the search path and
// helpers that tell which picture a sprite shows.
#pragma once

#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "FooterTestSupport.h"
#include "Mesh2D.h"
#include "framework/Mesh2DFramework.h"
#include "mesh2d_platform/PlatformManager.h"
#include "renderer/Renderer.h"
#include "Tools/Utility.h"
#include "image/TextureCache.h"

namespace wardrobetest {

class WardrobeTest : public footertest::FooterTest {
public:
    static constexpr const char* kPassword = "pw12345678";

    void SetUp() override {
        FooterTest::SetUp();
        SaveData::saveString("password", kPassword);
        SaveData::saveString("resource_version", "7");
        Utility::setSearchPath(Utility::getDownloadSavePath());
        // The dress-up preview is a Mesh2D avatar: the runtime is up as at start-up.
        mesh2d::Mesh2D::init(nullptr);
        mesh2d::framework::Mesh2DFramework::setPlatformManager(&platformManager());
    }
    void TearDown() override {
        // A preview composition asked for in the last step is never drawn: drop its commands.
        vantor::Renderer::instance().reset();
        FooterTest::TearDown();
        mesh2d::framework::Mesh2DFramework::setPlatformManager(nullptr);
        mesh2d::Mesh2D::dispose();
    }
    static PlatformManager& platformManager() {
        static PlatformManager manager;
        return manager;
    }

    /// Writes a w x h picture under the download folder ("download/..." relative path).
    void addDownloaded(const std::string& rel, int w = 200, int h = 200) {
        writeFile(Utility::getDownloadSavePath() + rel, pngBytes(w, h));
    }
    /// The children of parent at z with tag, in child order.
    static std::vector<vantor::Node*> childrenAt(vantor::Node* parent, int z, int tag) {
        std::vector<vantor::Node*> out;
        for (vantor::Node* child : parent->getChildren())
            if (child->getLocalZOrder() == z && child->getTag() == tag) out.push_back(child);
        return out;
    }
    /// The newest call to url (relative to the host), or -1.
    long lastCallTo(const std::string& path) const {
        const std::vector<size_t> calls = callsTo(std::string(kHost) + path);
        return calls.empty() ? -1 : static_cast<long>(calls.back());
    }
};

} // namespace wardrobetest
