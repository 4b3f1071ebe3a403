/*
 * Exercises the shared helpers for scene nodes, popups, layout, paths, text and volume against a
 * running scene. Node tests build small trees under the fixture's scene and compare positions,
 * search results or scales. Popup tests move time forward by hand with the director and read the
 * recorded audio calls. A few helpers depend on state that outlives a call, such as the remembered
 * test server decision, the host name and the settings, so the fixture resets these after each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/Utility.h"
#include "net/HostManager.h"
#include "platform/AppSettings.h"

using classestest::GameTest;
using vantor::AudioEngine;
using vantor::LogCapture;
using vantor::LogSink;
using vantor::Node;
using vantor::Vec2;

namespace {

class UtilityTest : public GameTest {
public:
    // The scene must be running before a test starts, because popup actions only progress when the
    // director advances it.
    void SetUp() override {
        GameTest::SetUp();
        scene = vantor::Scene::create();
        director()->runWithScene(scene);
    }
    void TearDown() override {
        // Forgets the remembered isTest() answer, which would otherwise carry over into the next
        // test.
        Utility::resetTestState();
        HostManager::resetInstance();
        AppSettings::reset();
        GameTest::TearDown();
    }
    Node* named(Node* parent, const std::string& name) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n);
        return n;
    }
    /// The effects played so far, by path.
    static std::vector<std::string> effects() {
        std::vector<std::string> paths;
        for (const auto& c : AudioEngine::instance().calls()) {
            if (c.op == "playEffect") {
                EXPECT_FALSE(c.loop);
                EXPECT_EQ(c.pitch, 1.f);
                EXPECT_EQ(c.pan, 0.f);
                EXPECT_EQ(c.gain, 1.f);
                paths.push_back(c.path);
            }
        }
        return paths;
    }
    vantor::Scene* scene = nullptr;
};

TEST_F(UtilityTest, HitTestUsesTheCascadedScaleAndIncludesTheEdges) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.f);
    scene->addChild(parent);
    Node* child = Node::create();
    child->setContentSize(vantor::Size(50, 40));
    child->setScale(0.5f);
    child->setPosition(10, 10);
    parent->addChild(child);
    // The parent's 2 times the child's 0.5 gives 1, so the 50 by 40 box keeps its size in world
    // units. Its corner is moved by the parent's scale as well: 100 + 2 * 10 = 120 on both axes.
    EXPECT_FLOAT_EQ(Utility::getCascadeAbsoluteScale(child), 1.f);

    struct Probe {
        Vec2 point;
        bool hit;
    };
    // Anchor (0, 0): the box is (120, 120) to (170, 160).
    for (const Probe& p : std::vector<Probe>{{{120, 120}, true},
                                             {{170, 160}, true},
                                             {{145, 130}, true},
                                             {{170.5f, 160}, false},
                                             {{119.5f, 130}, false},
                                             {{150, 160.5f}, false}}) {
        EXPECT_EQ(Utility::containsPoint(child, p.point), p.hit) << p.point.x << "," << p.point.y;
    }
    // Anchor (0.5, 0.5): the box starts at the world position of the local (0, 0), here
    // (100, 100) + 2 * ((10, 10) - (25, 20) * 0.5) = (95, 100).
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The far corner is (95 + 50, 100 + 40) = (145, 140) and still counts as a hit, while half a
    // unit left of the start does not.
    for (const Probe& p : std::vector<Probe>{{{95, 100}, true}, {{145, 140}, true}, {{94.5f, 100}, false}}) {
        EXPECT_EQ(Utility::containsPoint(child, p.point), p.hit) << p.point.x << "," << p.point.y;
    }
    EXPECT_EQ(Utility::getAbsolutePoint(child), Vec2(95, 100));
    // A null node is a plain miss, so callers need no check of their own.
    EXPECT_FALSE(Utility::containsPoint(nullptr, Vec2(0, 0)));
}

TEST_F(UtilityTest, SearchByNamePrefersTheLastSubtreeAndDirectChildren) {
    Node* first = named(scene, "FirstLayer");
    Node* second = named(scene, "SecondLayer");
    Node* inFirst = named(first, "X");
    Node* inSecond = named(second, "X");
    Node* deep = named(named(first, "Holder"), "Deep");
    EXPECT_NE(inFirst, inSecond);
    // The search starts at the top of the tree, whichever node is passed. Both layers have an "X"
    // at the same depth, and the layer added last wins.
    EXPECT_EQ(Utility::searchNodeByName(deep, "X"), inSecond);  // from anywhere in the scene
    // The last layer has no such name, so the search has to go back to the earlier one and down
    // two levels.
    EXPECT_EQ(Utility::searchNodeByName(inFirst, "Deep"), deep);
    EXPECT_EQ(Utility::searchNodeByName(deep, "Nothing"), nullptr);

    // A node's own direct child wins: its subtree is not visited.
    Node* holder = named(second, "Y");
    Node* nested = named(named(holder, "Inner"), "Y");
    // Both nodes are named "Y" and lie on the same branch; the outer one is met first and ends the
    // search.
    EXPECT_EQ(Utility::searchNodeByName(scene, "Y"), holder);
    EXPECT_NE(nested, holder);

    // A direct child of the scene is preferred over both layers' children.
    Node* top = named(scene, "X");
    EXPECT_EQ(Utility::searchNodeByName(inFirst, "X"), top);
}

TEST_F(UtilityTest, FlexibleFontSizeAndGridPositions) {
    const std::string twoLines = std::string(10, 'a') + "\n" + std::string(14, 'b');
    // The longest line decides: 14 characters at 28 need 392 units, which fits into 400, so the
    // size stays.
    EXPECT_EQ(Utility::calcFlexibleFontSize(twoLines, 28, 400), 28.f);
    // 300 / 14 is about 21.4 and is rounded down to 21, so that the line really fits.
    EXPECT_EQ(Utility::calcFlexibleFontSize(twoLines, 28, 300), 21.f);
    // Without any character there is no length to divide by, and the given size comes back
    // unchanged.
    EXPECT_EQ(Utility::calcFlexibleFontSize("", 28, 300), 28.f);
    EXPECT_EQ(Utility::calcFlexibleFontSize("\n\n", 28, 300), 28.f);
    // Characters, not bytes: 12 kana in 240 units give 20.
    std::string kana;
    // Three UTF-8 bytes for one character. Counting bytes would give 240 / 36, below 7, instead of
    // 240 / 12 = 20.
    for (int i = 0; i < 12; ++i) kana += "\xE3\x81\x82";
    EXPECT_EQ(Utility::calcFlexibleFontSize(kana, 28, 240), 20.f);

    const Vec2 origin(100, 900), step(200, -250);
    // With 3 per row, index 4 is column 1 of row 1: (100 + 200, 900 - 250) = (300, 650). The
    // negative y step makes the rows go downwards.
    EXPECT_EQ(Utility::calcGridPositionHorizontal(origin, step, 3, 4), Vec2(300, 650));
    EXPECT_EQ(Utility::calcGridPositionHorizontal(origin, step, 3, 0), Vec2(100, 900));
    EXPECT_EQ(Utility::calcGridPositionVertical(origin, step, 3, 4), Vec2(300, 650));
    // The vertical variant fills columns first, so index 3 opens column 1 at row 0: (300, 900).
    // Index 4 cannot tell the two variants apart, but this one can.
    EXPECT_EQ(Utility::calcGridPositionVertical(origin, step, 3, 3), Vec2(300, 900));
}

TEST_F(UtilityTest, PopupOpensAfterADelayAndGrowsItsFramesOnly) {
    Node* popup = Node::create();
    scene->addChild(popup);
    Node* frame = Node::create();
    frame->setScale(0.f);
    // The tag is what selects a child for the animation. The untagged sibling below starts at 0
    // too and has to stay there.
    popup->addChild(frame, 0, Utility::kPopupFrameTag);
    Node* other = Node::create();
    other->setScale(0.f);
    popup->addChild(other);

    Utility::openPopupAction(popup);
    EXPECT_EQ(effects(), std::vector<std::string>{"init/SE/popup.mp3"});
    director()->advance(0.1f);
    // Nothing moves during the first 0.1 seconds. Growth then takes another 0.1, so the scale is
    // 0.5 at 0.15 and 1 at 0.2.
    EXPECT_NEAR(frame->getScale(), 0.f, 1e-3);
    director()->advance(0.05f);
    EXPECT_NEAR(frame->getScale(), 0.5f, 1e-3);
    director()->advance(0.05f);
    EXPECT_FLOAT_EQ(frame->getScale(), 1.f);
    EXPECT_FLOAT_EQ(other->getScale(), 0.f);
}

TEST_F(UtilityTest, PopupClosesRunningDoneOnceBeforeItIsRemoved) {
    for (bool withDone : {true, false}) {
        SCOPED_TRACE(withDone ? "with done" : "without done");
        // The record still holds the sound of the previous round, and effects() would return both.
        AudioEngine::instance().clearCalls();
        Node* popup = Node::create();
        scene->addChild(popup);
        Node* frame = Node::create();
        popup->addChild(frame, 0, Utility::kPopupFrameTag);
        // Watches the popup without keeping it alive, so it turns false once the scene has let go
        // of the node.
        vantor::WeakRef<Node> alive(popup);

        int done = 0;
        bool hadParent = false;
        // Stays empty in the second round: closing without a callback has to work and still remove
        // the popup.
        std::function<void()> callback;
        if (withDone) {
            callback = [&] {
                ++done;
                // Shows that the callback runs while the popup is still attached to the scene, so
                // it may still use the node.
                hadParent = alive && alive->getParent() == scene;
            };
        }
        Utility::closePopupAction(popup, callback);
        EXPECT_EQ(effects(), std::vector<std::string>{"init/SE/button.mp3"});
        // After 0.1 seconds the frames have shrunk to nothing, but the callback and the removal
        // are still to come. They follow in the next step.
        director()->advance(0.1f);
        EXPECT_FLOAT_EQ(frame->getScale(), 0.f);
        EXPECT_EQ(done, 0);
        EXPECT_EQ(popup->getParent(), scene);
        director()->advance(0.1f);
        EXPECT_EQ(done, withDone ? 1 : 0);
        EXPECT_EQ(hadParent, withDone);
        EXPECT_FALSE(alive);  // removed and released
        // Extra time after the end, to prove that the callback is not run again.
        director()->advance(0.5f);
        EXPECT_EQ(done, withDone ? 1 : 0);
    }

    // Hiding shrinks the frames and removes nothing.
    AudioEngine::instance().clearCalls();
    Node* popup = Node::create();
    scene->addChild(popup);
    Node* frame = Node::create();
    popup->addChild(frame, 0, Utility::kPopupFrameTag);
    Utility::hidePopupAction(popup);
    director()->advance(0.5f);
    EXPECT_FLOAT_EQ(frame->getScale(), 0.f);
    // Unlike closing, hiding leaves the popup in the scene even after plenty of time, so it
    // remains the caller's to show again or remove.
    EXPECT_EQ(popup->getParent(), scene);
    EXPECT_EQ(effects(), std::vector<std::string>{"init/SE/button.mp3"});
}

TEST_F(UtilityTest, TestServerSwitchComparesWithTheProductionSetting) {
    struct Case {
        std::string host, production;
        bool test;
    };
    // A host that begins with the production address counts as production, so the "/v2/" path
    // below it is no test server. An empty production setting matches nothing, although an empty
    // text is the start of every string, and the answer is then true.
    const std::vector<Case> cases = {
        {"https://api.quillmoor.example/", "https://api.quillmoor.example/", false},
        {"https://api.quillmoor.example/v2/", "https://api.quillmoor.example/", false},
        {"http://127.0.0.1:8080/", "https://api.quillmoor.example/", true},
        {"http://127.0.0.1:8080/", "", true},
        {"", "https://api.quillmoor.example/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + " vs " + c.production);
        // The answer is kept after the first isTest(), so without this every case would get the
        // result of the first one.
        Utility::resetTestState();
        HostManager::getInstance()->setHostName(c.host);
        AppSettings::setProductionServerUrl(c.production);
        EXPECT_EQ(Utility::isTest(), c.test);
        // Decided once: later changes do not count.
        HostManager::getInstance()->setHostName(c.test ? c.production : "http://elsewhere/");
        EXPECT_EQ(Utility::isTest(), c.test);
    }
}

TEST_F(UtilityTest, DownloadPathsSearchPathsAndFolderLists) {
    EXPECT_EQ(Utility::getDownloadSavePath(), writable() + "Resources/");
    vantor::FileUtils::instance().setSearchPaths({"/assets/"});
    Utility::setSearchPath(Utility::getDownloadSavePath());
    // A repeated path is put in front again and not merged, so the expected list holds it twice
    // ahead of the original entry.
    Utility::setSearchPath(Utility::getDownloadSavePath());
    EXPECT_EQ(vantor::FileUtils::instance().getSearchPaths(),
              (std::vector<std::string>{writable() + "Resources/", writable() + "Resources/", "/assets/"}));

    const std::string mesh = writable() + "Resources/Mesh2D/";
    // "avatar" and "common" exist on disk but have to be missing from the list, while plain files
    // such as note.txt are included.
    for (const char* name : {"avatar", "common", "1", "2"}) std::filesystem::create_directories(mesh + name);
    writeFile(mesh + "note.txt", "x");
    QelVector<std::string> list = Utility::getFilelistInDirectory(mesh);
    std::vector<std::string> names(list.begin(), list.end());
    // Directory entries come in no defined order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "note.txt"}));
    // A missing directory gives an empty list instead of an error.
    EXPECT_EQ(Utility::getFilelistInDirectory(writable() + "missing/").size(), 0);
}

TEST_F(UtilityTest, PicturePathsFromTheServerStayUnderTheSearchPaths) {
    // A leading slash or backslash refuses a path, and so does ".." at any place in it. The check
    // looks at the text alone, which is why a harmless name like "Item..png" is refused as well.
    const struct {
        const char* path;
        bool allowed;
    } cases[] = {
        {"download/Item/item_1.png", true},
        {"init/Common/back_white.png", true},
        {"", true},  // no picture at all: the caller shows none
        {"/etc/passwd", false},
        {"\\server\\share.png", false},
        {"download/../../secret.png", false},
        {"..", false},
        {"download/Item/..", false},
        {"download/Item..png", false},  // any "..", to be safe
    };
    for (const auto& c : cases) EXPECT_EQ(Utility::isServerPicturePathAllowed(c.path), c.allowed) << c.path;
}

TEST_F(UtilityTest, SmallTextAndVolumeTools) {
    const std::string original = "a-b-c";
    EXPECT_EQ(Utility::replaceStr(original, "-", "+"), "a+b+c");
    // The replacement is returned as a new string and the argument keeps its text.
    EXPECT_EQ(original, "a-b-c");
    EXPECT_EQ(Utility::dbtimeFormat("2024-01-31 09:05:07", "%Y/%m/%d %H:%M"), "2024/01/31 09:05");
    // Text that does not parse as a date gives an empty string, not a default date.
    EXPECT_EQ(Utility::dbtimeFormat("yesterday", "%Y"), "");

    // The helper also logs its result, which can be captured only with the log switched on.
    QelConsoleUtil::setVisibleLog(true);
    LogCapture capture;
    QelVector<std::string> values;
    values.insert("a");
    values.insert("\"b\"");
    // Indexes become the keys, and values go in exactly as given: a stays bare and "b" keeps the
    // quotes it came with.
    EXPECT_EQ(createJsonString("k", values), "{k:{0:a,1:\"b\"}}");
    EXPECT_EQ(capture.texts(LogSink::Platform), std::vector<std::string>{"jsonString = {k:{0:a,1:\"b\"}}"});
    EXPECT_EQ(createJsonString("k", QelVector<std::string>()), "{k:{}}");

    // Volumes are given in percent and stored as a fraction: 50 becomes 0.5 and 25 becomes 0.25.
    Utility::setBGMVolume(50);
    Utility::setEffectVolume(25);
    EXPECT_FLOAT_EQ(AudioEngine::instance().getBackgroundMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(AudioEngine::instance().getEffectsVolume(), 0.25f);

    Node* root = Node::create();
    Node* leaf = Node::create();
    Node* mid = Node::create();
    mid->addChild(leaf);
    root->addChild(mid);
    scene->addChild(root);
    // Both setters work downwards from the given node. Opacity starts at the root and reaches all
    // three; colour starts one level lower, so the root must stay unchanged.
    Utility::_setCascadeOpacityEnabled(root, true);
    Utility::_setCascadeColorEnabled(mid, true);
    EXPECT_TRUE(root->isCascadeOpacityEnabled() && mid->isCascadeOpacityEnabled() && leaf->isCascadeOpacityEnabled());
    EXPECT_FALSE(root->isCascadeColorEnabled());
    EXPECT_TRUE(mid->isCascadeColorEnabled() && leaf->isCascadeColorEnabled());
}

} // namespace
