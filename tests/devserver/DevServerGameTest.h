// A game suite against the shared development server (DevServerClientTest), with the
// requesters aimed at the server, the built assets on the search path, a 720 x 1280 design,
// and a scene holding a host layer for the screens under test. A suite that names an
// offscreen view (viewName) is drawn for real on Mesa's GLES2, so it can keep screenshots.
// Include it from suites linked with curl and with tests/classes on their include path.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Layer.h"
#include "2d/Scene.h"
#include "DevServerClientTest.h"
#include "GameWaits.h"
#include "SeedData.h"
#include "ServerFetch.h"
#include "Tools/SaveData.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"

namespace classestest {

class DevServerGameTest : public DevServerClientTest {
public:
    void SetUp() override {
        DevServerClientTest::SetUp();
        if (HasFatalFailure()) return;
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(base);

        director()->setFrameSize(720, 1280);
        director()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        vantor::Renderer::instance().reset();
        if (const char* name = viewName()) {
            view = vantor::RefPtr<vantor::GLView>(vantor::GLView::createOffscreen(name, vantor::Size(720, 1280)));
            if (view) {
                director()->setOpenGLView(view.get());
                vantor::Renderer::instance().setDesignSize(director()->getWinSize());
            }
        }
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        host = vantor::Layer::create();
        scene->addChild(host);
    }
    void TearDown() override {
        director()->setOpenGLView(nullptr);
        view.reset();
        vantor::Renderer::instance().reset();
        HostManager::resetInstance();
        DevServerClientTest::TearDown();
    }

    /// The offscreen view's name, or null to run without drawing.
    virtual const char* viewName() const { return nullptr; }

    /// Plays as the seed user of that id (its id and password in the store); its seeded coins.
    int playAs(int id) {
        const json11::Json u = qm::test::seedUserWithId(id);
        if (u.is_null()) {
            ADD_FAILURE() << "no seed user " << id;
            return 0;
        }
        SaveData::saveString("user_master_id", std::to_string(id));
        SaveData::saveString("password", u["password"].string_value());
        return u["coins"].int_value();
    }

    /// The server's reply to a GET (no body) or a POST of body, with these header lines.
    static std::string fetch(const std::string& url, const std::string* body, const std::vector<std::string>& lines) {
        return qm::test::fetch(url, body, lines);
    }
    /// A POST as the player the game plays (its credential, and the request token when
    /// given), with the game's suffix; the parsed reply.
    json11::Json postAsPlayer(const std::string& path, const std::string& body, const std::string& token = "") {
        std::vector<std::string> lines = HttpCredential::headers();
        if (!token.empty()) lines.push_back("X-Request-Token: " + token);
        const std::string full = body + "&application_version=1.01&os=android";
        std::string err;
        return json11::Json::parse(fetch(base + path, &full, lines), err);
    }

    /// Exactly `seconds` of game time.
    void runFor(float seconds) { qm::test::runGameFor(seconds, kFrame); }
    static bool queueIdle() { return HttpConnectNew::getRequestList().empty(); }
    static void tapNode(vantor::Node* node) {
        const vantor::Size& s = node->getContentSize();
        vantor::TouchInjector().tap(node->convertToWorldSpace(vantor::Vec2(s.width / 2, s.height / 2)));
    }
    /// Saves the next drawn frame as <folder>/<name>.png under the build folder.
    void saveFrame(const std::string& folder, const std::string& name) {
        if (!view) return;
        const std::string path = std::string(std::getenv("QM_BINARY_DIR")) + "/" + folder + "/" + name + ".png";
        const qm::test::Capture shot = qm::test::captureScreen(path, kFrame);
        ASSERT_TRUE(shot.answered) << path << " was never captured";
        EXPECT_TRUE(shot.saved) << path;
    }

    vantor::RefPtr<vantor::GLView> view;
    vantor::Scene* scene = nullptr;
    vantor::Layer* host = nullptr;

};

} // namespace classestest
