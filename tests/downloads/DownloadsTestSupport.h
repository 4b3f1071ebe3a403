// Shared fixture of the download suites: the game fixture (fresh director, temporary
// writable path and store) plus the save folder and bounded waits for the workers.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "ClassesTestSupport.h"
#include "Waits.h"

namespace downloadstest {

class DownloadsTest : public classestest::GameTest {
public:
    /// The writable path + "Resources/".
    std::string saveFolder() const { return writable() + "Resources/"; }
    /// Writes the stored copy of the resource list.
    void storeList(const std::string& text) { writeFile(saveFolder() + "image_list.txt", text); }

    /// Puts the build's placeholder assets ("init/...") on the search paths.
    static void useShippedAssets() {
        const char* binary = std::getenv("QM_BINARY_DIR");
        vantor::FileUtils::instance().addSearchPath(std::string(binary ? binary : ".") + "/assets");
    }

    /// Runs a scene holding a layer named as the title (`title`), in the title's place but
    /// without the title's own requests: where the title holds the download scene.
    void runTitleStandIn() {
        vantor::Scene* scene = vantor::Scene::create();
        title = vantor::Layer::create();
        title->setName("TitleScene");
        scene->addChild(title);
        director()->runWithScene(scene);
    }

    /// Waits for the workers (threads of their own) until done holds; see qm::test::awaitPeer.
    static bool waitUntil(const std::function<bool()>& done) { return qm::test::awaitPeer(done); }

    vantor::Layer* title = nullptr;  // where the title holds the download scene
};

} // namespace downloadstest
