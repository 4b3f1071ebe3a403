/*
 * Checks the header bar by building a HeaderLayer from a filled HeaderData record, putting it into
 * the scene, and then reading its nodes or sending it touches. The callbacks set on the record
 * append words to one shared list, and the tests drain that list after a step to see what ran and
 * in which order. Time moves only when a test calls frame or advance, so delays, fades and touch
 * blocks are checked at chosen moments. Parts are found by tag, and tap points are world
 * coordinates worked out from the bar's fixed place at the top of a 720 x 1280 scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/HeaderData.h"
#include "Common/HeaderLayer.h"
#include "UikitTestSupport.h"

using vantor::Vec2;

namespace {

// The strip and the bar take the top 108 points, where the lists under them begin: the
// bar back is 720 x 66 under a 42-high status strip, world y 1172..1238, its middle at
// 1205. The search box back (500 x 52) lies at world x 17..517.
constexpr float kMid = 1205.f;

// Fixture with the bar builders, the tap helper and the log of callback calls. Scene, touches and
// clock come from the base class.
class HeaderLayerTest : public uikittest::UikitTest {
public:
    // The record is filled before the layer is created from it, so a setter called later is not
    // covered here. Adding the bar to the scene is what builds the strip and the bar back, so
    // callers may use getHeaderBack() straight after this returns. The order 200 puts the bar
    // above test content added at 0.
    HeaderLayer* makeBar(HeaderLayer::DesignType design, const std::function<void(HeaderData*)>& fill) {
        auto* data = HeaderData::create();
        fill(data);
        auto* bar = HeaderLayer::create(data, design);
        scene->addChild(bar, 200);
        return bar;
    }
    // Uses GREEN because the plain design shows no search button. With withInput false only the
    // end of search callback is left, which is still enough for the button to appear.
    HeaderLayer* searchBar(bool withInput = true, const std::string& placeholder = "ユーザー名") {
        return makeBar(HeaderLayer::GREEN, [&](HeaderData* d) {
            d->setTitle("ブロックリスト");
            d->setOnTouchReturnButton([this] { calls.push_back("return"); });
            // The text is logged behind the word "input", so one comparison of the list checks the
            // number of reports, their order and their content.
            if (withInput) d->setOnInputSearchBox([this](std::string text) { calls.push_back("input " + text); });
            d->setOnEndSearch([this] { calls.push_back("end"); });
            d->setSearchPlaceholderText(placeholder);
        });
    }
    // A frame passes between press and release, so the bar gets an update while the finger is
    // down. The frame comes before the release, so work the release schedules has not run when
    // this returns.
    void tapAt(const Vec2& p) {
        touches.began(p);
        frame();
        touches.ended(p);
    }
    // Empties the log as it reads it, so each expectation covers only what happened since the
    // previous take(). Calling it without using the result drops reports a test doesn't care
    // about.
    std::vector<std::string> take() {
        auto out = calls;
        calls.clear();
        return out;
    }
    // Lists direct children only, in child order. A null node gives an empty list, the same as a
    // node without children.
    static std::vector<int> tagsOf(vantor::Node* node) {
        std::vector<int> tags;
        if (node)
            for (vantor::Node* child : node->getChildren()) tags.push_back(child->getTag());
        return tags;
    }
    std::vector<std::string> calls;
};

// Each part appears only if the record holds what it needs and the design allows it. An empty
// title counts as no title, and either search callback alone brings up the search button.
TEST_F(HeaderLayerTest, PartsPerHeaderData) {
    auto all = [this](HeaderData* d) {
        d->setTitle("t");
        d->setOnTouchReturnButton([] {});
        d->setOnInputSearchBox([](std::string) {});
        d->setOnGachaClothesList([] {});
    };
    // One record setup and the parts it must produce. sixthAt is read only when a button with tag
    // 6 exists, so the 0 in the other rows is never compared.
    struct Case {
        const char* what;
        HeaderLayer::DesignType design;
        std::function<void(HeaderData*)> fill;
        std::vector<int> backTags;  // the bar back's children, in child order
        float sixthAt;              // x of the button with tag 6, when there is one
    };
    // Tags in these rows are 1 for the title, 2 for return, 3 for search and 6 for the place
    // shared by the costume list and settings. The two uses of tag 6 are told apart by x: 633 for
    // the costume list, 675 for settings. With both callbacks set there is still one button, at
    // 675.
    const std::vector<Case> cases = {
        {"nothing", HeaderLayer::WOOD, [](HeaderData*) {}, {}, 0.f},
        {"title only", HeaderLayer::NORMAL, [](HeaderData* d) { d->setTitle("設定"); }, {1}, 0.f},
        {"return only", HeaderLayer::WOOD, [](HeaderData* d) { d->setOnTouchReturnButton([] {}); }, {2}, 0.f},
        {"search input", HeaderLayer::GREEN, [](HeaderData* d) { d->setOnInputSearchBox([](std::string) {}); }, {3}, 0.f},
        {"end of search only", HeaderLayer::WOOD, [](HeaderData* d) { d->setOnEndSearch([] {}); }, {3}, 0.f},
        {"no search in the plain design", HeaderLayer::NORMAL,
         [](HeaderData* d) { d->setOnInputSearchBox([](std::string) {}); }, {}, 0.f},
        {"costume list", HeaderLayer::WOOD_GACHA, [](HeaderData* d) { d->setOnGachaClothesList([] {}); }, {6}, 633.f},
        {"settings", HeaderLayer::WOOD, [](HeaderData* d) { d->setOnNotificationConfigure([] {}); }, {6}, 675.f},
        {"both: the settings button replaces the costume list", HeaderLayer::WOOD,
         [](HeaderData* d) {
             d->setOnGachaClothesList([] {});
             d->setOnNotificationConfigure([] {});
         },
         {6}, 675.f},
        {"everything", HeaderLayer::GREEN, all, {1, 2, 3, 6}, 633.f},
        {"empty title", HeaderLayer::GREEN, [](HeaderData* d) { d->setTitle(""); }, {}, 0.f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderLayer* bar = makeBar(c.design, c.fill);
        // The record is the bar's child; the strip and the bar back are built on entry.
        EXPECT_EQ(tagsOf(bar), (std::vector<int>{-1, 0, 9}));
        vantor::Node* strip = bar->getChildByTag(HeaderLayer::TAG_STATUS_STRIP);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getPosition(), Vec2(0, 1280));
        EXPECT_EQ(strip->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(strip->getLocalZOrder(), 10);
        vantor::Sprite* back = bar->getHeaderBack();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getPosition(), Vec2(0, 1238));
        // The bar's lower edge: 1238 - 66 = 1172, which equals 1280 - 108. Changing either height
        // without the other would leave a gap or an overlap with the lists.
        EXPECT_EQ(back->getPositionY() - back->getContentSize().height, 1280 - 108);
        EXPECT_EQ(back->getAnchorPoint(), Vec2(0, 1));
        EXPECT_EQ(tagsOf(back), c.backTags);
        // A missing button can't slip through these conditions, because the tag list compared just
        // above would already have failed.
        if (auto* ret = back->getChildByTag(HeaderLayer::TAG_RETURN)) {
            EXPECT_EQ(ret->getPosition(), Vec2(43, 33));
            EXPECT_EQ(ret->getLocalZOrder(), 3);
        }
        if (auto* search = back->getChildByTag(HeaderLayer::TAG_SEARCH)) {
            EXPECT_EQ(search->getPosition(), Vec2(681, 33));
            EXPECT_EQ(search->getLocalZOrder(), 4);
        }
        if (auto* sixth = back->getChildByTag(HeaderLayer::TAG_GACHA_OR_SETTINGS)) {
            EXPECT_EQ(sixth->getPosition(), Vec2(c.sixthAt, 33));
            EXPECT_EQ(sixth->getLocalZOrder(), 7);
        }
        // Takes the bar out before the next case, so that bars don't pile up in the scene.
        bar->removeFromParent();
    }
}

// The plain design has a larger, outlined title; the others use size 28 without an outline. WOOD
// and WOOD_GACHA look the same here, in both text colour and bar picture.
TEST_F(HeaderLayerTest, TitleLooksPerDesign) {
    struct Case {
        HeaderLayer::DesignType design;
        float size;
        vantor::Color4B color;
        float outline;
        vantor::Color4B outlineColor;
        std::string barPicture;
    };
    const std::vector<Case> cases = {
        {HeaderLayer::NORMAL, 42.f, vantor::Color4B::WHITE, 2.f, vantor::Color4B(199, 79, 33, 255), "bk_header.png"},
        {HeaderLayer::GREEN, 28.f, vantor::Color4B::WHITE, 0.f, vantor::Color4B::WHITE, "header_green.png"},
        {HeaderLayer::WOOD, 28.f, vantor::Color4B(82, 58, 0, 255), 0.f, vantor::Color4B::WHITE, "header_wood.png"},
        {HeaderLayer::WOOD_GACHA, 28.f, vantor::Color4B(82, 58, 0, 255), 0.f, vantor::Color4B::WHITE,
         "header_wood.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.design);
        HeaderLayer* bar = makeBar(c.design, [](HeaderData* d) { d->setTitle("お知らせ"); });
        auto* title = dynamic_cast<vantor::Label*>(bar->getHeaderBack()->getChildByTag(HeaderLayer::TAG_TITLE));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getString(), "お知らせ");
        EXPECT_FLOAT_EQ(title->getSystemFontSize(), c.size);
        EXPECT_EQ(title->getSystemFontName(), "Helvetica");
        EXPECT_EQ(title->getTextColor(), c.color);
        EXPECT_FLOAT_EQ(title->getOutlineSize(), c.outline);
        // The outline colour means something only when there is an outline, so the WHITE in the
        // other rows is just a filler.
        if (c.outline > 0.f) {
            EXPECT_EQ(title->getOutlineColor(), c.outlineColor);
        }
        // The middle of the 720 x 66 bar back: 720 / 2 = 360 and 66 / 2 = 33.
        EXPECT_EQ(title->getPosition(), Vec2(360, 33));
        EXPECT_EQ(title->getLocalZOrder(), 2);
        // Compares textures, not file names, which works because sprites made from the same
        // picture share one texture.
        EXPECT_EQ(bar->getHeaderBack()->getTexture(),
                  vantor::Sprite::create("init/Common/Header/" + c.barPicture)->getTexture());
        bar->removeFromParent();
    }
}

TEST_F(HeaderLayerTest, ButtonsActOnATapOfLessThanFiftyPoints) {
    // releaseBy is an offset from the press point, not a position. An after of 0 means the
    // callback must have run by the time the release returns.
    struct Case {
        const char* what;
        Vec2 at;
        Vec2 releaseBy;
        std::vector<std::string> expected;
        float after;  // seconds after the release when they have run
    };
    // Two separate rules decide a tap: the distance moved and where the finger lifts. (39, -30) is
    // sqrt(1521 + 900) = 49.2 and passes, while (39, -35) is sqrt(1521 + 1225) = 52.4 and fails
    // although still on the button. (0, -45) is short enough but ends at y 1160, below the bar's
    // edge at 1172, so it fails on place alone.
    const std::vector<Case> cases = {
        {"return", Vec2(43, kMid), Vec2(0, 0), {"return"}, 0.01f},
        {"return, released 49.2 away on the button", Vec2(43, kMid), Vec2(39, -30), {"return"}, 0.01f},
        {"return, released 52.4 away on the button", Vec2(43, kMid), Vec2(39, -35), {}, 0.01f},
        {"return, released off the button", Vec2(43, kMid), Vec2(0, -45), {}, 0.01f},
        {"settings", Vec2(675, kMid), Vec2(10, 0), {"settings"}, 0.f},
        {"settings, moved 60", Vec2(675, kMid), Vec2(60, 0), {}, 0.f},
    };
    makeBar(HeaderLayer::WOOD, [this](HeaderData* d) {
        d->setOnTouchReturnButton([this] { calls.push_back("return"); });
        d->setOnNotificationConfigure([this] { calls.push_back("settings"); });
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vantor::AudioEngine::instance().clearCalls();
        touches.began(c.at);
        touches.moved(c.at + c.releaseBy);
        touches.ended(c.at + c.releaseBy);
        // Return acts 0.01 s after the release, so the log must be empty right after the tap and
        // again at half that time. The cancelled taps go through the same wait, to show that
        // nothing comes late.
        if (c.after > 0.f) {
            EXPECT_TRUE(take().empty());  // not within the tap
            frame(c.after / 2.f);
            EXPECT_TRUE(take().empty());
            frame(c.after / 2.f);
        }
        EXPECT_EQ(take(), c.expected);
        // Only a return tap that counts plays the button sound. The settings button is silent, and
        // so is a tap that moved too far.
        const bool sound = !c.expected.empty() && c.expected.front() == "return";
        EXPECT_EQ(effectsPlayed(), sound ? std::vector<std::string>{"init/SE/button.mp3"} : std::vector<std::string>{});
        // Lets anything still pending run out before the next case, whose own checks would
        // otherwise pick it up.
        advance(0.1f);
    }
}

// A listener on a layer under the bar records what reaches it. The tap at y 1200 falls within the
// bar's 1172..1238 and must not arrive; the one at 600 must, which proves that the listener works
// at all.
TEST_F(HeaderLayerTest, BarSwallowsTouchesOnItsBack) {
    std::vector<Vec2> below;
    auto* under = vantor::Layer::create();
    auto* listener = vantor::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](vantor::Touch* t, vantor::Event*) {
        below.push_back(t->getLocation());
        return true;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);
    scene->addChild(under, 0);
    makeBar(HeaderLayer::WOOD, [](HeaderData* d) { d->setTitle("x"); });
    touches.tap(Vec2(300, 1200));
    touches.tap(Vec2(300, 600));
    EXPECT_EQ(below, std::vector<Vec2>{Vec2(300, 600)});
}

// Walks through one whole search in order: open, type, return key, tap outside, clear, cancel and
// open again. Each step starts from the state the previous one left, so steps can't be moved or
// dropped on their own.
TEST_F(HeaderLayerTest, SearchFlowThroughTheEditBox) {
    HeaderLayer* bar = searchBar();
    vantor::Sprite* back = bar->getHeaderBack();
    vantor::AudioEngine::instance().clearCalls();
    tapAt(Vec2(681, kMid));
    EXPECT_EQ(effectsPlayed(), std::vector<std::string>{"init/SE/button.mp3"});
    EXPECT_NE(bar->getChildByTag(HeaderLayer::TAG_TOUCH_BLOCK), nullptr);
    vantor::Node* box = bar->getSearchBoxBack();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getPosition(), Vec2(17, 33));
    EXPECT_EQ(box->getAnchorPoint(), Vec2(0, 0.5f));
    vantor::EditBox* edit = bar->getEditBox();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getMaxLength(), 250);
    EXPECT_EQ(edit->getInputMode(), vantor::EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(edit->getReturnType(), vantor::EditBox::KeyboardReturnType::SEARCH);
    EXPECT_EQ(edit->getFontSize(), 30.f);
    EXPECT_EQ(edit->getPosition(), Vec2(46, 26));
    EXPECT_EQ(back->getChildByTag(HeaderLayer::TAG_CANCEL)->getPosition(), Vec2(645, 33));
    EXPECT_FALSE(edit->isEditing());
    frame(0.01f);  // the keyboard opens 0.01 s later
    EXPECT_TRUE(edit->isEditing());
    EXPECT_TRUE(bar->isSearchNow());
    EXPECT_NE(bar->getChildByTag(HeaderLayer::TAG_KEYBOARD_CLOSE), nullptr);
    auto* placeholder = dynamic_cast<vantor::Label*>(box->getChildByTag(HeaderLayer::TAG_PLACEHOLDER));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getString(), "ユーザー名");
    EXPECT_EQ(placeholder->getPosition(), Vec2(53, 26));
    advance(0.3f);
    for (int tag : {HeaderLayer::TAG_TITLE, HeaderLayer::TAG_RETURN, HeaderLayer::TAG_SEARCH})
        EXPECT_EQ(back->getChildByTag(tag)->getOpacity(), 0) << tag;  // faded out, in place
    EXPECT_EQ(bar->getChildByTag(HeaderLayer::TAG_TOUCH_BLOCK), nullptr);  // the 0.3 s block is over
    // The faded return button under the search box's left edge takes no tap.
    tapAt(Vec2(20, kMid));
    // Longer than the 0.01 s that return waits before acting, so a callback from the hidden button
    // would have shown up by now.
    advance(0.05f);
    EXPECT_TRUE(take().empty());

    // Every change reports the whole text; an empty text reports nothing and brings the
    // placeholder back.
    edit->typeText("ab");
    edit->typeText("c");
    EXPECT_EQ(box->getChildByTag(HeaderLayer::TAG_PLACEHOLDER), nullptr);
    edit->deleteBackward();
    edit->deleteBackward();
    edit->deleteBackward();
    EXPECT_EQ(take(), (std::vector<std::string>{"input ab", "input abc", "input ab", "input a"}));
    EXPECT_NE(box->getChildByTag(HeaderLayer::TAG_PLACEHOLDER), nullptr);
    EXPECT_TRUE(bar->isSearchNow());
    advance(0.1f);
    EXPECT_FALSE(bar->isSearchNow());  // 0.1 s after the last report

    // The return key reports the text again and closes the keyboard; the box stays.
    edit->typeText("名前");
    // Drops the report made by the typing itself, so the one checked next can only come from the
    // return key.
    take();
    edit->pressReturn();
    EXPECT_EQ(take(), std::vector<std::string>{"input 名前"});
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(bar->getEditBox(), edit);

    // A tap outside the search box while the keyboard is open closes it; box and text stay.
    edit->openKeyboard();
    EXPECT_TRUE(edit->isEditing());
    tapAt(Vec2(360, 600));
    EXPECT_FALSE(edit->isEditing());
    EXPECT_EQ(bar->getEditBox(), edit);
    EXPECT_EQ(edit->getText(), "名前");
    EXPECT_EQ(bar->getChildByTag(HeaderLayer::TAG_KEYBOARD_CLOSE), nullptr);
    EXPECT_TRUE(take().empty());

    // The clear button empties the text and calls nothing.
    advance(0.2f);
    // The clear button sits 25 points in from the box's right edge: 17 + 500 - 25 = 492.
    tapAt(Vec2(17 + 500 - 25, kMid));
    EXPECT_EQ(edit->getText(), "");
    EXPECT_TRUE(take().empty());

    // The cancel button ends the search.
    vantor::RefPtr<vantor::EditBox> oldEdit(edit);
    vantor::RefPtr<vantor::Node> oldBox(box);
    tapAt(Vec2(645, kMid));
    EXPECT_EQ(take(), std::vector<std::string>{"end"});
    EXPECT_EQ(oldEdit->getParent(), nullptr);  // the edit box goes at once
    EXPECT_NE(oldBox->getParent(), nullptr);   // the box fades out first
    advance(0.25f);
    EXPECT_EQ(oldBox->getParent(), nullptr);
    EXPECT_EQ(back->getChildByTag(HeaderLayer::TAG_CANCEL), nullptr);
    for (int tag : {HeaderLayer::TAG_TITLE, HeaderLayer::TAG_RETURN, HeaderLayer::TAG_SEARCH})
        EXPECT_EQ(back->getChildByTag(tag)->getOpacity(), 255) << tag;
    EXPECT_EQ(back->getChildByTag(HeaderLayer::TAG_RETURN)->getPosition(), Vec2(43, 33));
    // Makes 0.35 s since the cancel tap. The parts are fully visible before this, but visible does
    // not yet mean that the bar takes touches.
    advance(0.1f);          // past the touch block
    tapAt(Vec2(20, kMid));  // shown again, it acts again
    advance(0.05f);
    EXPECT_EQ(take(), std::vector<std::string>{"return"});

    // The next search starts with an empty edit box.
    advance(0.1f);
    tapAt(Vec2(681, kMid));
    frame(0.01f);
    ASSERT_NE(bar->getEditBox(), nullptr);
    EXPECT_EQ(bar->getEditBox()->getText(), "");
    EXPECT_TRUE(bar->getEditBox()->isEditing());
}

// Without an input callback the edit box still opens and accepts text, but neither typing nor the
// return key reports anything. Cancel is the only step that calls back.
TEST_F(HeaderLayerTest, OnlyTheEndOfSearchCallback) {
    HeaderLayer* bar = searchBar(false, "");
    tapAt(Vec2(681, kMid));
    frame(0.01f);
    vantor::EditBox* edit = bar->getEditBox();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(bar->getSearchBoxBack()->getChildByTag(HeaderLayer::TAG_PLACEHOLDER), nullptr);  // no hint text
    edit->typeText("abc");
    edit->pressReturn();
    EXPECT_TRUE(take().empty());
    advance(0.4f);
    tapAt(Vec2(645, kMid));
    EXPECT_EQ(take(), std::vector<std::string>{"end"});
}

TEST_F(HeaderLayerTest, TheLoupeReopensTheKeyboard) {
    HeaderLayer* bar = searchBar();
    tapAt(Vec2(681, kMid));
    frame(0.01f);
    vantor::EditBox* edit = bar->getEditBox();
    edit->closeKeyboard();
    // Waits out the touch block from opening the search, so the next tap reaches the box.
    advance(0.4f);
    // x 47 is 30 points inside the box's left edge at 17. As with the first opening, the keyboard
    // comes 0.01 s after the tap, not within it.
    tapAt(Vec2(17 + 30, kMid));
    EXPECT_FALSE(edit->isEditing());
    frame(0.01f);
    EXPECT_TRUE(edit->isEditing());
}

TEST_F(HeaderLayerTest, HeaderBackFollowsTheListOffset) {
    HeaderLayer* bar = makeBar(HeaderLayer::GREEN, [](HeaderData* d) { d->setTitle("x"); });
    struct Case {
        float offset;
        float y;
    };
    // The offset is measured from the resting place at 1238, not from the current one: 156 after
    // 66 gives 1394, not 1460. The last row also shows that the bar isn't held at the 66 that
    // already hides it.
    for (const Case& c : {Case{0.f, 1238.f}, Case{66.f, 1304.f}, Case{156.f, 1394.f}}) {
        bar->updateHeaderBackPositionYFromStanderd(c.offset);
        EXPECT_EQ(bar->getHeaderBack()->getPosition(), Vec2(0, c.y));
    }
    // Slid up by the thread detail's most (66), the bar is wholly behind the strip.
    bar->updateHeaderBackPositionYFromStanderd(66.f);
    vantor::Node* strip = bar->getChildByTag(HeaderLayer::TAG_STATUS_STRIP);
    // Both sides come to 1238: the bar's lower edge is 1304 - 66 and the strip's is 1280 - 42. The
    // fit is exact, so a strip even one point shorter would let the bar show below it.
    EXPECT_GE(bar->getHeaderBack()->getPositionY() - bar->getHeaderBack()->getContentSize().height,
              strip->getPositionY() - strip->getContentSize().height);
    // The strip stays on top.
    EXPECT_GT(bar->getChildByTag(HeaderLayer::TAG_STATUS_STRIP)->getLocalZOrder(), bar->getHeaderBack()->getLocalZOrder());
}

TEST_F(HeaderLayerTest, RecordLogsAndLivesWithTheBar) {
    // Has to exist before the bar is made, because the init line is logged during creation.
    vantor::LogCapture log;
    HeaderLayer* bar = makeBar(HeaderLayer::WOOD, [](HeaderData* d) { d->setTitle("設定"); });
    EXPECT_TRUE(log.contains("HeaderLayer::init()"));
    bar->getHeaderData()->echoData();
    EXPECT_TRUE(log.contains("_title: 設定(string)"));
    EXPECT_FALSE(log.contains("HeaderData::~HeaderData()"));
    bar->removeFromParent();
    // The record's destructor is looked for only after a frame has passed, so release need not
    // happen inside removeFromParent(). The bar pointer must not be used from here on.
    frame();
    EXPECT_TRUE(log.contains("HeaderData::~HeaderData()"));
}

} // namespace
