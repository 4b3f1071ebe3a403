// The gacha's draw animation and results on the manual clock, in a real gacha: the taps
// of the animation and its end, the result grid for one, three and ten costumes, the
// capsule and thumbnail timings, the skip, the OK button and the sex folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "GachaTestSupport.h"
#include "Scene/Common/Layer/Gacha/GachaAnimationLayer.h"
#include "Scene/Common/Layer/Gacha/GachaResultLayer.h"
#include "audio/AudioEngine.h"
#include "ss/SS5Player.h"

using gachatest::GachaTest;
using gachatest::listReply;
using vantor::Node;
using vantor::Vec2;

namespace {

// Runs draws through the gacha with scripted server replies and reads the outcome off the node
// tree, the sound log and the request log. toAnimation opens the gacha, asks for a draw and
// answers with drawReply; toResults goes on from there by ending the animation directly. The
// animation page and the result page take turns under one child tag of the gacha, and a switch
// between pages takes time, so the clock has to be advanced before the next page can be looked up.
// This constant supplies the animation part of the draw replies.
const char* const kAnimation = R"({"back_image_path": "init/Gacha/animation/back_gacha_animation.png",
  "tap_animation_path": "init/Gacha/animation/tap.ssbp", "tap_animation_data_key": "tap",
  "gacha_animation_path": "init/Gacha/animation/gacha_draw.ssbp", "gacha_animation_data_key": "gacha_draw",
  "gacha_animation_mp3": "init/Gacha/animation/gacha_draw.mp3",
  "capsule_open_animation_path": "init/Gacha/animation/capsule_open.ssbp",
  "capsule_open_animation_data_key": "capsule_open"})";

// Prizes are keyed from "0" while their costume numbers start at 1: drawReply(2) gives "0" the
// number "1" and "1" the number "2". The thumbnail checks rely on this offset of one.
std::string drawReply(int won, const std::string& parts = "head") {
    std::string list;
    // The separator goes in front of later entries and not after each one, because a trailing
    // comma would make the reply invalid JSON. With won at 0 the list is simply empty.
    for (int i = 0; i < won; ++i)
        list += (i ? ", \"" : "\"") + std::to_string(i) + R"(": {"no": ")" + std::to_string(i + 1) +
                R"(", "parts": ")" + parts + R"("})";
    return R"({"error_message": "", "result_list": {)" + list + R"(}, "gacha_animation_data": )" + kAnimation + "}";
}

// Holds the shared steps that bring a gacha to its animation or result page, and the lookups for
// what those pages contain.
class GachaDrawTest : public GachaTest {
public:
    void SetUp() override {
        GachaTest::SetUp();
        // The resource manager is one shared instance, so it is reset here and again in TearDown;
        // otherwise a test could begin with what an earlier one left in it.
        ss::ResourceManager::getInstance()->reset();
        SaveData::saveString("resource_version", "7");
        Utility::setSearchPath(Utility::getDownloadSavePath());
        // One picture for both sexes and for numbers 1 to 10, which covers the largest draw used
        // here. Just head.png is written because drawReply gives "head" as the part by default; a
        // test with another part or more prizes needs more files.
        for (const char* sex : {"man", "woman"})
            for (int no = 1; no <= 10; ++no)
                writeFile(Utility::getDownloadSavePath() + "download/Avatar/thumbnail/clothes/" + sex + "/" +
                              std::to_string(no) + "/head.png",
                          pngBytes(100, 100));
    }
    void TearDown() override {
        ss::ResourceManager::getInstance()->reset();
        GachaTest::TearDown();
    }
    /// The gacha on its animation page after a draw of won costumes.
    void toAnimation(int won = 1, const std::string& sex = "1") {
        openWithList(listReply("500", "false", sex));
        gacha->gachaRequest(2);
        answer("gacha/gacha.php", drawReply(won));
        // The switch to the new page runs for 0.15 s, so 0.2 s takes it past its end.
        advance(0.2f);
        // A failed ASSERT leaves this helper but not the test that called it, so a caller still
        // has to check the page it looks up.
        ASSERT_EQ(gacha->getLayerName(), "animation_layer");
    }
    /// The gacha on its result page, 0.2 s after it appeared.
    void toResults(int won, const std::string& sex = "1") {
        toAnimation(won, sex);
        // Ending the draw by hand reaches the results without the taps and without waiting for the
        // length of the animation.
        animation()->endGachaAnimation();
        advance(0.2f);
        ASSERT_EQ(gacha->getLayerName(), "result_layer");
    }
    // Tag 101 belongs to whichever page is up, so the cast doubles as a check: this gives null
    // while the results are shown, and results() gives null during the animation.
    GachaAnimationLayer* animation() const { return dynamic_cast<GachaAnimationLayer*>(gacha->getChildByTag(101)); }
    GachaResultLayer* results() const { return dynamic_cast<GachaResultLayer*>(gacha->getChildByTag(101)); }
    static ss::Player* player(Node* page, int tag) { return dynamic_cast<ss::Player*>(page->getChildByTag(tag)); }
    // Takes the ids of the stopped effects in call order. Comparing the list with a page's
    // getSoundId shows both that its own sound was stopped and that this happened once.
    static std::vector<unsigned> stopped() {
        std::vector<unsigned> out;
        for (const auto& c : vantor::AudioEngine::instance().calls())
            if (c.op == "stopEffect") out.push_back(c.id);
        return out;
    }
    static int count(const std::vector<std::string>& sounds, const std::string& name) {
        int n = 0;
        // The comparison yields 1 or 0, so the sum is the number of matching sounds.
        for (const std::string& s : sounds) n += s == name;
        return n;
    }
    // The point is far from the OK button at (360, 269), so the tap goes to the page itself.
    void tapPage() { tap(Vec2(600, 1100)); }
};

TEST_F(GachaDrawTest, WithoutATapThePromptLoopsAndTheDrawHoldsItsFirstFrame) {
    toAnimation();
    GachaAnimationLayer* page = animation();
    ASSERT_NE(page, nullptr);
    // This 101 is a child of the animation page, its background; the 101 in animation() is a child
    // of the gacha.
    EXPECT_TRUE(shows(page->getChildByTag(101), "back_gacha_animation.png"));
    ss::Player* prompt = player(page, 124);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->getLocalZOrder(), 124);
    EXPECT_EQ(prompt->getPosition(), Vec2(360, 433));
    EXPECT_EQ(prompt->getPlayAnimeName(), "tap/anime_1");
    EXPECT_EQ(prompt->getLoop(), 100);
    ss::Player* draw = player(page, 123);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->getPlayAnimeName(), "gacha_draw/anime_1");
    EXPECT_EQ(draw->getLoop(), 1);
    // Ten seconds are enough for the prompt to finish a loop, while the draw must still be waiting
    // on frame 0.
    advance(10.f);
    EXPECT_TRUE(draw->isPaused());
    EXPECT_EQ(draw->getFrameNo(), 0);
    EXPECT_GT(prompt->getLoopCount(), 0);
    EXPECT_TRUE(prompt->isPlaying());
    EXPECT_EQ(gacha->getLayerName(), "animation_layer");
}

TEST_F(GachaDrawTest, TheFirstTapPlaysTheDrawAndItsEndMovesOnOnce) {
    toAnimation();
    GachaAnimationLayer* page = animation();
    // The gacha replaces this page during the test. The extra reference keeps the object alive for
    // the late endGachaAnimation call below.
    vantor::RefPtr<GachaAnimationLayer> keep(page);
    clearSounds();
    tapPage();
    EXPECT_EQ(page->getChildByTag(124), nullptr);
    ss::Player* draw = player(page, 123);
    ASSERT_NE(draw, nullptr);
    EXPECT_FALSE(draw->isPaused());
    EXPECT_EQ(sounds(), std::vector<std::string>{"gacha_draw.mp3"});
    // The id is read while the sound plays, to be compared with the stopped one after the draw has
    // ended.
    const unsigned id = page->getSoundId();
    EXPECT_NE(id, 0u);
    // Frames divided by frames per second give the length in seconds, so 120 frames at 30 per
    // second would need 4 s; the extra 0.1 s gets past the last frame.
    advance(static_cast<float>(draw->getMaxFrame()) / static_cast<float>(draw->getFps()) + 0.1f);
    EXPECT_EQ(page->getChildByTag(123), nullptr);
    EXPECT_EQ(stopped(), std::vector<unsigned>{id});
    advance(0.2f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
    // A later end finds no draw and asks for nothing.
    page->endGachaAnimation();
    advance(0.2f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
}

TEST_F(GachaDrawTest, TheSecondTapStopsTheDrawAndItsSoundAndTheEndNeverComes) {
    toAnimation();
    GachaAnimationLayer* page = animation();
    vantor::RefPtr<GachaAnimationLayer> keep(page);
    tapPage();
    advance(0.3f);
    const unsigned id = page->getSoundId();
    tapPage();
    EXPECT_EQ(page->getChildByTag(123), nullptr);
    EXPECT_EQ(stopped(), std::vector<unsigned>{id});
    // Long enough for a leftover end of the draw to arrive and ask for a second move.
    advance(5.f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer") << "one move: the results, not the choice page";
    tapPage();  // the old page is gone; the results take the tap
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
}

TEST_F(GachaDrawTest, StartAndSkipWithinTheSwitchStillReachTheResults) {
    openWithList();
    gacha->gachaRequest(2);
    answer("gacha/gacha.php", drawReply(1));
    // The animation page has just been put up: the switch runs for 0.15 s.
    ASSERT_TRUE(gacha->getIsMoving());
    // Both taps come without any clock time between them, so they fall inside the switch. The move
    // to the results has to wait: the layer name stays the same until the switch is over.
    tapPage();
    tapPage();
    EXPECT_EQ(gacha->getLayerName(), "animation_layer");
    advance(0.2f);
    EXPECT_EQ(gacha->getLayerName(), "result_layer");
    // The results come in with a switch of their own, which needs its time as well.
    advance(0.3f);
    EXPECT_NE(results(), nullptr);
}

TEST_F(GachaDrawTest, TheGridPlacesOneThreeAndTenCostumes) {
    struct Case {
        int n;
        float scale;
        std::vector<Vec2> at;
    };
    // Columns start at x 111 and rows at y 837, both in steps of 166, with four to a row. Index 5
    // is therefore column 1 of row 1, at (277, 671). In the draw of ten, the last two sit in the
    // middle columns, 277 and 443. A single costume is centred and enlarged to 1.5, while three
    // fill the first row from the left.
    const Case cases[] = {
        {1, 1.5f, {Vec2(360, 671)}},
        {3, 1.0f, {Vec2(111, 837), Vec2(277, 837), Vec2(443, 837)}},
        {10,
         1.0f,
         {Vec2(111, 837), Vec2(277, 837), Vec2(443, 837), Vec2(609, 837), Vec2(111, 671), Vec2(277, 671),
          Vec2(443, 671), Vec2(609, 671), Vec2(277, 505), Vec2(443, 505)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        toResults(c.n);
        GachaResultLayer* page = results();
        ASSERT_NE(page, nullptr);
        for (int i = 0; i < c.n; ++i) {
            SCOPED_TRACE(i);
            // Capsule i has tag 20000 + i and its thumbnail 10000 + i; both stand on the same
            // spot.
            ss::Player* capsule = player(page, 20000 + i);
            ASSERT_NE(capsule, nullptr);
            EXPECT_EQ(capsule->getPosition(), c.at[i]);
            EXPECT_FLOAT_EQ(capsule->getScale(), c.scale);
            EXPECT_EQ(capsule->getLocalZOrder(), 100);
            Node* thumb = page->getChildByTag(10000 + i);
            ASSERT_NE(thumb, nullptr);
            EXPECT_EQ(thumb->getPosition(), c.at[i]);
            EXPECT_TRUE(shows(thumb, "clothes/man/" + std::to_string(i + 1) + "/head.png"));
        }
        EXPECT_EQ(page->getChildByTag(20000 + c.n), nullptr);
        // The next case opens a gacha of its own, so the old one and any queued requests must go
        // first.
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(GachaDrawTest, CapsulesOpenInTurnAndTheirThumbnailsGrowAfterThem) {
    toResults(3);
    GachaResultLayer* page = results();
    ASSERT_NE(page, nullptr);
    clearSounds();
    // The page entered 0.2 s ago; capsule i opens at 1.0 + 0.5 i s, its thumbnail grows
    // over the 0.2 s from 1.2 + 0.5 i s.
    float now = 0.2f;
    // Turns a time since the page entered into a step of the clock. Times must not go backwards:
    // the checks of capsule 0 end at 1.45 s, which is also where those of capsule 1 begin.
    auto until = [&](float t) {
        advance(t - now);
        now = t;
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const float opens = 1.0f + 0.5f * static_cast<float>(i);
        ss::Player* capsule = player(page, 20000 + i);
        Node* thumb = page->getChildByTag(10000 + i);
        ASSERT_NE(capsule, nullptr);
        ASSERT_NE(thumb, nullptr);
        EXPECT_FLOAT_EQ(thumb->getScale(), 0.2f);
        EXPECT_EQ(thumb->getOpacity(), 0);
        until(opens - 0.05f);
        EXPECT_TRUE(capsule->isPaused());
        EXPECT_EQ(count(sounds(), "break_capsule.mp3"), i);
        until(opens + 0.05f);
        EXPECT_FALSE(capsule->isPaused());
        EXPECT_EQ(count(sounds(), "break_capsule.mp3"), i + 1);
        EXPECT_FLOAT_EQ(thumb->getScale(), 0.2f);
        // Capsule 0 opens at 1.0 s and its thumbnail is fully grown at 1.4 s, so a look at 1.45 s
        // finds the final size.
        until(opens + 0.45f);
        EXPECT_FLOAT_EQ(thumb->getScale(), 0.8f);
        EXPECT_EQ(thumb->getOpacity(), 255);
    }
    advance(2.f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(page->getChildByTag(20000 + i), nullptr) << "an opened capsule goes";
}

TEST_F(GachaDrawTest, TheFirstTapSkipsOnceAndALateTapStillShowsEverything) {
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "after every capsule opened" : "before any capsule opened");
        toResults(10);
        GachaResultLayer* page = results();
        // The tenth capsule opens at 1.0 + 0.5 * 9 = 5.5 s, so after 8 s more nothing is left to
        // open. Without this wait the tap comes at 0.2 s, before the first opening.
        if (late) advance(8.f);
        clearSounds();
        tapPage();
        EXPECT_TRUE(page->getIsSkipped());
        std::vector<Node*> thumbs;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(page->getChildByTag(20000 + i), nullptr);
            Node* thumb = page->getChildByTag(10000 + i);
            ASSERT_NE(thumb, nullptr);
            EXPECT_FLOAT_EQ(thumb->getScale(), 0.8f);
            EXPECT_EQ(thumb->getOpacity(), 255);
            thumbs.push_back(thumb);
        }
        advance(8.f);
        EXPECT_EQ(count(sounds(), "break_capsule.mp3"), 0) << "no opening is left pending";
        tapPage();
        // Comparing the node pointers shows that the second tap neither rebuilds nor removes the
        // thumbnails.
        for (int i = 0; i < 10; ++i) EXPECT_EQ(page->getChildByTag(10000 + i), thumbs[static_cast<size_t>(i)]);
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

TEST_F(GachaDrawTest, TheResultPageShowsItsFixedPartsAndOkAsksForTheListOnce) {
    toResults(1);
    GachaResultLayer* page = results();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getResultHook() != nullptr, true);
    std::vector<std::string> texts;
    ss::Player* get = nullptr;
    for (Node* child : page->getChildren()) {
        if (auto* label = dynamic_cast<vantor::Label*>(child)) {
            texts.push_back(label->getString());
            EXPECT_EQ(label->getPosition(), Vec2(360, 359));
            EXPECT_EQ(label->getOutlineSize(), 6.f);
        }
        if (auto* p = dynamic_cast<ss::Player*>(child))
            if (p->getPlayAnimeName() == "costume_get/anime_1") get = p;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"　　　　を手に入れた", "「衣装」　　　　　　"}));
    // Equally wide on one spot, so the red words fill the black part's leading spaces.
    std::vector<float> widths;
    for (Node* child : page->getChildren())
        if (dynamic_cast<vantor::Label*>(child)) widths.push_back(child->getContentSize().width);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], 0.f);
    EXPECT_FLOAT_EQ(widths[1], widths[0]);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->getPosition(), Vec2(360, 1030));
    EXPECT_EQ(get->getLoop(), 1);
    Node* ok = page->getChildByTag(1);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getPosition(), Vec2(360, 269));

    // Opening the gacha has already asked for the list, so the test counts from here and not from
    // zero.
    const size_t lists = callCount("gacha/get_gacha_list.php");
    // Press and release are sent apart, so that the request can be tied to the release.
    vantor::TouchInjector().began(centreOf(ok));
    EXPECT_EQ(callCount("gacha/get_gacha_list.php"), lists) << "OK acts on release";
    clearSounds();
    vantor::TouchInjector().ended(centreOf(ok));
    EXPECT_EQ(callCount("gacha/get_gacha_list.php"), lists + 1);
    EXPECT_EQ(sounds(), std::vector<std::string>{"button.mp3"});
    tap(ok);
    EXPECT_EQ(callCount("gacha/get_gacha_list.php"), lists + 1) << "OK acts once per page";
    hooks.clear();
    answer("gacha/gacha_list", listReply("400"));
    advance(0.2f);
    EXPECT_EQ(gacha->getLayerName(), "choice_layer");
    EXPECT_EQ(hooks, std::vector<std::string>{"backToChoice"}) << "the result hook is never run";
}

TEST_F(GachaDrawTest, ThumbnailsComeFromTheFolderOfTheSex) {
    for (const char* sex : {"0", "1", "2"}) {
        SCOPED_TRACE(sex);
        toResults(1, sex);
        // On the result page just "2" means the woman's folder, and "0" falls to the man's. The
        // pickup cards in GachaTabBaseTest treat "0" the other way round.
        const std::string folder = std::string(sex) == "2" ? "woman" : "man";
        EXPECT_TRUE(shows(results()->getChildByTag(10000), "clothes/" + folder + "/1/head.png"));
        gacha->removeFromParent();
        HttpConnectNew::resetQueue();
    }
}

}  // namespace
