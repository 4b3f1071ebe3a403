// The dress-up screen against a development server of its own, with the generated art
// set as the downloaded resources and an offscreen GL view: open it from the footer,
// change the hair to another type in another colour, confirm, and find the new look in
// the server's list and in the composed preview; a resend of the paid change with its
// request token is charged once; the look survives a restart of the server. Screenshots
// of each step are kept under the build tree (tests/wardrobe/screenshots/).
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Layer.h"
#include "2d/Scene.h"
#include "2d/ScreenCapture.h"
#include "ClassesTestSupport.h"
#include "GameWaits.h"
#include "Common/PopupNoYes.h"
#include "Common/PopupOk.h"
#include "Mesh2D.h"
#include "Scene/Common/Layer/ChangeAvatar/AvatarData.h"
#include "Scene/Common/Layer/ChangeAvatar/ChangeAvatarLayer.h"
#include "Scene/Common/Layer/ChangeAvatar/ColorPaletteSprite.h"
#include "Scene/Common/Layer/Footer/FooterLayer.h"
#include "Tools/SaveData.h"
#include "Tools/Utility.h"
#include "base/Director.h"
#include "framework/Mesh2DFramework.h"
#include "image/TextureCache.h"
#include "input/TouchInjector.h"
#include "json11.hpp"
#include "mesh2d_app/AvatarComposition.h"
#include "mesh2d_app/Mesh2DAppModel.h"
#include "mesh2d_platform/PlatformManager.h"
#include "net/HostManager.h"
#include "net/HttpConnectNew.h"
#include "net/HttpCredential.h"
#include "network/HttpClient.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/Button.h"

// Runs the dress-up flow end to end in one process, with the server as a child process whose base
// URL is read from its first output line. The fixture gives that server a private copy of its
// data, points the client singletons at it and puts a footer in a running scene. The test then
// presses real nodes and advances the director frame by frame until a condition holds, since
// replies and rebuilt screens arrive during frames. Server state is read back through requests and
// through the reloaded screen, so the steps depend on their order: each builds on the look and
// ticket count left by the one before.
extern char** environ;

namespace fs = std::filesystem;
using vantor::Node;
using vantor::Vec2;
using CA = ChangeAvatarLayer;

namespace {

// A development server in a child process: `node devserver --port 0 --data DIR --art ART`.
class ServerProcess {
public:
    // Returns true once the child has printed its address line, so callers can send requests
    // straight away. May be called again after stop(), which overwrites pid and url.
    bool start(const std::string& dataDir) {
        const std::string source = std::getenv("QM_SOURCE_DIR");
        const std::string art = std::string(std::getenv("QM_BINARY_DIR")) + "/artset/tree";
        int out[2];
        if (::pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end, which is how the port chosen
        // for "--port 0" gets back to this process.
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = source + "/devserver/index.js";
        std::vector<std::string> args = {"node", script, "--port", "0", "--data", dataDir, "--lifetime", "600"};
        if (fs::exists(art)) args.insert(args.end(), {"--art", art});
        std::vector<char*> argv;
        // These pointers refer to the buffers inside args, so args has to be complete before this
        // loop and must stay unchanged until the spawn. The list ends with a null pointer, as
        // exec-style calls require.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawnp(&pid, "node", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The parent's write end is closed by now. While it stayed open, the read loop below would
        // never see end of file if the child died without printing a line.
        if (rc != 0) {
            ::close(out[0]);
            return false;
        }
        // The first line: "port <N> <base URL>".
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        // The URL is what follows the last space: for "port 4123 BASE" that space is at index 9
        // and url becomes "BASE". Callers append paths such as "files/" directly, so the base has
        // to end in a slash.
        const size_t space = line.rfind(' ');
        // rfind with position 0 is a prefix test. On a mismatch the child may still be running;
        // pid is kept, so stop() or the destructor ends it.
        if (line.rfind("port ", 0) != 0 || space == std::string::npos) return false;
        url = line.substr(space + 1);
        return true;
    }
    // Safe to repeat: pid is -1 before a start and after a stop, and the guard keeps kill() from
    // getting 0 or -1, which address whole groups of processes. Waiting for the exit means the
    // data folder is no longer in use when this returns, which the restart step needs.
    void stop() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~ServerProcess() { stop(); }

    pid_t pid = -1;
    std::string url;
};

// A file that can't be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller. Binary mode keeps the bytes exact.
std::string slurpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns the server, the view and the signed-in state for one test. The scene and footer are plain
// pointers into the running scene and are not to be used after TearDown().
class DressUpDevServerTest : public classestest::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        const std::string art = std::string(std::getenv("QM_BINARY_DIR")) + "/artset/tree";
        // Skipping returns from SetUp() and leaves out the test body, but TearDown() still runs;
        // the server was never started then, so its stop() returns at once.
        if (!fs::exists(art + "/Mesh2D/common")) GTEST_SKIP() << "the build made no art set";

        // The test spends a ticket and changes a user's look, so it works on a copy and leaves the
        // source tree as it was. The same folder serves the restart at the end.
        serverData = writable() + "server-data";
        fs::copy(std::string(std::getenv("QM_SOURCE_DIR")) + "/devserver/data", serverData,
                 fs::copy_options::recursive);
        ASSERT_TRUE(server.start(serverData)) << "the development server did not start";

        // The resources as the download scene leaves them: the art set under Resources/.
        fs::copy(art, writable() + "Resources", fs::copy_options::recursive);
        // The client, the queue and the host manager are shared by the whole process, so they are
        // reset before use. The host name is set after its manager's reset, which would otherwise
        // discard it.
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        vantor::FileUtils::instance().addSearchPath(std::string(std::getenv("QM_BINARY_DIR")) + "/assets");
        Utility::setSearchPath(Utility::getDownloadSavePath());
        HostManager::resetInstance();
        HostManager::getInstance()->setHostName(server.url);

        std::string err;
        const json11::Json u = json11::Json::parse(slurpFile(serverData + "/users.json"), err)["users"][0];
        // The ticket queries below use user 1 by number, so the first record has to be that user.
        // An unreadable file also stops here: the parse gives null values, whose int_value() is 0.
        ASSERT_EQ(u["user_master_id"].int_value(), 1);
        userName = u["user_name"].string_value();
        // The saved id and password come from the very record the server is using, so the client's
        // credentials match it.
        SaveData::saveString("user_master_id", "1");
        SaveData::saveString("password", u["password"].string_value());
        SaveData::saveString("resource_version", "1");

        // Frame and design resolution are equal, so design coordinates and screen pixels coincide
        // for taps and screenshots.
        director()->setFrameSize(720, 1280);
        director()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
        // Without an offscreen context view stays null; the test then still runs its logic, and
        // screenshot() returns without doing anything.
        view = vantor::RefPtr<vantor::GLView>(vantor::GLView::createOffscreen("dress-up", vantor::Size(720, 1280)));
        if (view) director()->setOpenGLView(view.get());
        mesh2d::Mesh2D::init(nullptr);
        mesh2d::framework::Mesh2DFramework::setPlatformManager(&platformManager());

        // The server's own item pictures, which the download brings beside the art set.
        for (const char* rel : {"download/Item/badge_1.png", "download/Item/item_1.png"}) fetchServed(rel);

        scene = vantor::Scene::create();
        director()->runWithScene(scene);
        // The three callbacks stand in for the game around the footer. The last two record their
        // calls, so the test can check that a paid change reports the name and refreshes the coins
        // exactly once.
        footer = FooterLayer::create([] { return true; }, [this](std::string name) { changedNames.push_back(name); },
                                     [this] { ++coinRefreshes; }, scene);
        scene->addChild(footer, 10);
    }
    // Network activity ends first, so no reply reaches nodes that are being torn down. The view is
    // released after the renderer and the texture cache have been reset, so it is still held while
    // they let go of their contents.
    void TearDown() override {
        vantor::HttpClient::destroyInstance();
        HttpConnectNew::resetQueue();
        HostManager::resetInstance();
        vantor::Renderer::instance().reset();
        GameTest::TearDown();
        vantor::TextureCache::instance().reset();
        mesh2d::framework::Mesh2DFramework::setPlatformManager(nullptr);
        mesh2d::Mesh2D::dispose();
        view.reset();
        server.stop();
    }
    static PlatformManager& platformManager() {
        // A function-local static outlives each fixture, which matters because the framework is
        // handed its bare address.
        static PlatformManager manager;
        return manager;
    }

    /// Frames of 10 ms of game time until pred holds, at most 20 s of game time while nothing
    /// is under way at the server (see qm::test::runGameUntil).
    bool runUntil(const std::function<bool()>& pred) { return qm::test::runGameUntil(pred, 20, 0.01f); }
    // Advances a fixed time with no condition: frames(60) is 0.6 s of game time. Used to let
    // things settle before a tap or a picture; replies are awaited with runUntil() instead.
    void frames(int n) {
        for (int i = 0; i < n; ++i) director()->mainLoop(0.01f);
    }
    /// Downloads one served file into Resources/.
    void fetchServed(const std::string& rel) {
        std::string bytes;
        bool done = false;
        auto* request = new vantor::HttpRequest();
        request->setUrl(server.url + "files/" + rel);
        request->setRequestType(vantor::HttpRequest::Type::GET);
        // The callback writes to this function's locals by reference, so the wait below has to
        // finish before they go out of scope. A failed download leaves bytes empty, which the
        // second assertion reports.
        request->setResponseCallback([&](vantor::HttpClient*, vantor::HttpResponse* response) {
            if (response && response->isSucceed()) bytes = response->getResponseDataString();
            done = true;
        });
        vantor::HttpClient::getInstance()->send(request);
        request->release();
        ASSERT_TRUE(runUntil([&] { return done; }));
        ASSERT_FALSE(bytes.empty()) << rel;
        writeFile(Utility::getDownloadSavePath() + rel, bytes);
    }
    static bool queueIdle() { return HttpConnectNew::getRequestList().empty(); }
    // Takes the middle of the node's own content box to world space, so anchor, scale and parent
    // offsets are accounted for. A 100 by 40 node is touched at its local point (50, 20).
    static Vec2 centreOf(Node* node) {
        const auto& s = node->getContentSize();
        return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    void tap(const Vec2& p) { vantor::TouchInjector().tap(p); }

    /// Saves the screen as it is drawn now under the build tree.
    void screenshot(const std::string& name) {
        if (!view) return;
        const std::string dir = std::string(std::getenv("QM_BINARY_DIR")) + "/tests/wardrobe/screenshots/";
        fs::create_directories(dir);
        ASSERT_TRUE(qm::test::captureScreen(dir + name, 0.01f).answered) << name << " was never captured";
        EXPECT_TRUE(fs::exists(dir + name)) << name;
    }

    // Null when the footer has no dress-up screen open, which the test uses as its open or closed
    // check. Ask again after closing and reopening, as the old pointer no longer counts.
    CA* dressUp() const { return dynamic_cast<CA*>(footer->getFooterContents(FooterLayer::kChangeAvatarTag)); }
    /// Presses the footer's dress-up button (the third of five).
    void pressDressUpButton() {
        std::vector<Node*> buttons;
        for (Node* child : footer->getChildren())
            if (child->getTag() == FooterLayer::kButtonTag) buttons.push_back(child);
        ASSERT_EQ(buttons.size(), 5u);
        // Child order need not match the order on screen, so the buttons are sorted from left to
        // right before index 2 is taken. The button is a toggle: pressing it with the screen open
        // closes it.
        std::sort(buttons.begin(), buttons.end(), [](Node* a, Node* b) { return a->getPositionX() < b->getPositionX(); });
        vantor::TouchInjector touch;
        touch.began(centreOf(buttons[2]));
        touch.ended(centreOf(buttons[2]));
    }
    /// The screen is built from its list and its preview stands.
    bool screenReady() {
        CA* s = dressUp();
        return s && s->getStrip() && s->getPreviewModel() && queueIdle();
    }
    /// The number of tickets the badge shows, as the server gives it ("×n").
    std::string ticketBadge() {
        // Stays empty until a reply with a count arrives, which is the wait condition. The check
        // is an EXPECT because a fatal assertion can't be used in a function that returns a value;
        // on failure the caller compares against an empty string.
        std::string count;
        HttpConnectNew::sendHttpRequest(footer, server.url + "user/get_item_data.php?", "&user_master_id=1&item_id=1",
                                        [&](const std::string& body) {
                                            std::string err;
                                            count = json11::Json::parse(body, err)["count_item"].string_value();
                                        },
                                        true);
        EXPECT_TRUE(runUntil([&] { return !count.empty(); }));
        return count;
    }

    ServerProcess server;
    std::string serverData;
    std::string userName;
    vantor::RefPtr<vantor::GLView> view;
    vantor::Scene* scene = nullptr;
    FooterLayer* footer = nullptr;
    std::vector<std::string> changedNames;
    int coinRefreshes = 0;
};

TEST_F(DressUpDevServerTest, ChangeTheHairConfirmAndFindTheLookInTheListThePreviewAndAfterARestart) {
    ASSERT_TRUE(runUntil([&] { return footer->getChildByTag(FooterLayer::kButtonTag) && queueIdle(); }));
    pressDressUpButton();
    // The layer exists as soon as the button is released; its list and preview come later, hence
    // the separate wait.
    ASSERT_NE(dressUp(), nullptr);
    ASSERT_TRUE(runUntil([&] { return screenReady(); }));
    frames(5);
    screenshot("01_dress_up_opened.png");
    CA* screen = dressUp();
    // Fixes the starting point: hair 1 is what the later 33 is measured against, so finding 33
    // proves a change.
    EXPECT_EQ(screen->getSavedAvatar()->getSex(), 2);
    EXPECT_EQ(screen->getSavedAvatar()->getAvatarNoHair(), 1);
    EXPECT_GT(screen->getThumbnails().size(), 0) << "the clothes thumbnails of the art set";

    // The face tab, then the hair of the second type, then its colour 3: hair 33.
    vantor::TouchInjector face;
    face.began(centreOf(screen->getChildByTag(CA::kFaceTabTag)));
    face.ended(centreOf(screen->getChildByTag(CA::kFaceTabTag)));
    ASSERT_EQ(screen->getAvatarCategory(), CA::HAIR);
    vantor::Sprite* type2 = nullptr;
    // Thumbnails are found by tag, here 31 for the second type. Choosing colour 3 on top of it has
    // to end at hair 33.
    for (vantor::Sprite* t : screen->getThumbnails())
        if (t->getTag() == 31) type2 = t;
    ASSERT_NE(type2, nullptr);
    tap(centreOf(type2));
    frames(60);
    // Looked up after the type was tapped and 60 frames have passed, so the palette tapped is the
    // one shown for the new type.
    auto* palette = dynamic_cast<ColorPaletteSprite*>(screen->getChildByTag(CA::kPaletteTag));
    ASSERT_NE(palette, nullptr);
    tap(centreOf(palette->getChildByTag(3)));
    // The edited avatar changes at once while the saved one stays as it was until the server
    // accepts the change. The preview gets its own wait because it may not be standing yet.
    EXPECT_EQ(screen->getEditedAvatar()->getAvatarNoHair(), 33);
    ASSERT_TRUE(runUntil([&] { return screen->getPreviewModel() != nullptr; }));
    frames(5);
    screenshot("02_hair_changed.png");

    // Confirm: the server names the price (a change ticket), Yes saves it.
    vantor::TouchInjector save;
    save.began(centreOf(screen->getChildByTag(CA::kSaveTag)));
    save.ended(centreOf(screen->getChildByTag(CA::kSaveTag)));
    ASSERT_TRUE(runUntil([&] { return screen->getChildByTag(CA::kNoYesPopupTag) != nullptr; }));
    frames(30);
    screenshot("03_confirm.png");
    auto* question = dynamic_cast<PopupNoYes*>(screen->getChildByTag(CA::kNoYesPopupTag));
    std::vector<Node*> buttons;
    // Walks the popup's whole subtree, since the buttons may sit inside menus or other containers.
    // It is a std::function so that the lambda can call itself by name.
    std::function<void(Node*)> collect = [&](Node* n) {
        for (Node* ch : n->getChildren()) {
            if (dynamic_cast<vantor::Button*>(ch) || dynamic_cast<vantor::MenuItem*>(ch)) buttons.push_back(ch);
            collect(ch);
        }
    };
    collect(question->getFrame());
    ASSERT_FALSE(buttons.empty());
    // Yes is taken to be the rightmost button: with centres at x 200 and 500, the one at 500 is
    // pressed.
    Node* yes = buttons.front();
    for (Node* b : buttons)
        if (centreOf(b).x > centreOf(yes).x) yes = b;
    // Read before Yes is tapped, to give the baseline for the charge: 2 before, 1 after, and still
    // 1 after the resend.
    const std::string ticketsBefore = ticketBadge();
    EXPECT_EQ(ticketsBefore, "×2");

    std::string token, changeBody;
    tap(centreOf(yes));
    // The condition doubles as a probe: while waiting for the OK popup it looks at the request in
    // flight and copies its token and body, as the request object won't outlast its reply. If it
    // were never seen, token would stay empty and the length check below would fail.
    ASSERT_TRUE(runUntil([&] {
        if (HttpConnectNew::Request* r = HttpConnectNew::getRequestInFlight()) {
            if (r->getUrl() == server.url + "user/change_avatar_data.php") {
                token = r->getRequestToken();
                changeBody = r->getBody();
            }
        }
        return screen->getChildByTag(CA::kOkPopupTag) != nullptr;
    }));
    EXPECT_EQ(token.size(), 32u) << "the paid change went with its request token";
    // The name is the one from the server's user record, since a new look doesn't rename the user.
    // Comparing the whole list also catches a second call.
    EXPECT_EQ(changedNames, std::vector<std::string>{userName});
    EXPECT_EQ(coinRefreshes, 1);
    frames(30);
    screenshot("04_changed.png");
    EXPECT_EQ(ticketBadge(), "×1") << "one ticket paid for the change";

    // The queue's resend of that request (same body, same token) is answered without a charge.
    std::string resent;
    // Sent through the HTTP client directly rather than the game's queue, so that the exact body
    // and token of the first request can be repeated. The credentials come from the same helper,
    // with the token header added by hand.
    auto* request = new vantor::HttpRequest();
    request->setUrl(server.url + "user/change_avatar_data.php");
    request->setRequestType(vantor::HttpRequest::Type::POST);
    request->setRequestData(changeBody);
    std::vector<std::string> headers = HttpCredential::headers();
    headers.push_back("X-Request-Token: " + token);
    request->setHeaders(headers);
    request->setResponseCallback([&](vantor::HttpClient*, vantor::HttpResponse* response) {
        // A failure still stores text, so the wait ends and the message check reports it instead
        // of running into the timeout.
        resent = response && response->isSucceed() ? response->getResponseDataString() : "failed";
    });
    vantor::HttpClient::getInstance()->send(request);
    request->release();
    ASSERT_TRUE(runUntil([&] { return !resent.empty(); }));
    std::string err;
    EXPECT_EQ(json11::Json::parse(resent, err)["message"].string_value(), "着替えました。") << resent;
    // The success message alone would not show a double charge; the unchanged count does.
    EXPECT_EQ(ticketBadge(), "×1") << "the resend is charged once";

    // OK reloads the list: the saved look is the new one, and so is the composed preview.
    auto* ok = dynamic_cast<PopupOk*>(screen->getChildByTag(CA::kOkPopupTag));
    ASSERT_NE(ok, nullptr);
    tap(Vec2(360, 1250));
    // The saved avatar held hair 1 when the screen was opened, so 33 can't be met by the old list.
    // The screen pointer stays in use here, which relies on the layer rebuilding itself in place.
    ASSERT_TRUE(runUntil([&] {
        AvatarData* saved = screen->getSavedAvatar();
        return saved && saved->getAvatarNoHair() == 33 && screenReady();
    }));
    EXPECT_EQ(screen->getAvatarCategory(), CA::HAIR) << "the rebuilt screen keeps its category";
    frames(10);
    AvatarData* saved = screen->getSavedAvatar();
    const std::string setting =
        slurpFile(writable() + AvatarComposition::folderPath(AvatarComposition::kUserBase, 0) + "setting.txt");
    // The file on disk has to equal the text composed from the saved parts. The next check pins
    // the start to literal values, sex 2 and hair 33, so the two sides can't agree on a wrong
    // look.
    EXPECT_EQ(setting, AvatarComposition::settingText(2, saved->getPartList()));
    EXPECT_EQ(setting.substr(0, 5), "2,33,") << setting;
    screenshot("05_saved_look.png");

    // The server restarts on the same data: the look is still there.
    server.stop();
    ASSERT_TRUE(server.start(serverData));
    // With "--port 0" the new process may get another port, so the client has to be given the new
    // address before the screen is opened again.
    HostManager::getInstance()->setHostName(server.url);
    pressDressUpButton();  // closes the screen
    ASSERT_EQ(dressUp(), nullptr);
    pressDressUpButton();
    ASSERT_TRUE(runUntil([&] { return screenReady(); }));
    // The new server process has nothing but the files in serverData to go by, so hair 33 and the
    // single ticket left must have been written to disk. dressUp() is asked again because the
    // earlier screen was closed.
    EXPECT_EQ(dressUp()->getSavedAvatar()->getAvatarNoHair(), 33);
    EXPECT_EQ(ticketBadge(), "×1");
    frames(5);
    screenshot("06_after_restart.png");
}

} // namespace
