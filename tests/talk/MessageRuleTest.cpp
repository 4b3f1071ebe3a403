// The rules every message list shares: the date text on a fixed clock, the sort key of
// broken dates, the link fields with their colouring and tap, the read-mark key and the
// history paging trigger with its 2 s lock.
#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/Sprite.h"
#include "Common/WebViewLoadLayer.h"
#include "FooterTestSupport.h"
#include "Scene/Talk/Layer/ChatRoom/MessageRule.h"
#include "ui/ScrollView.h"

using footertest::FooterTest;
using Variant = MessageRule::DateVariant;

namespace {

// Fixed "now" handed to dateText as its third argument, so the expected texts hold on whatever day
// the tests run. Its slashes differ from the dashes in most of the dates below, so the two cannot
// be compared as raw text.
constexpr const char* kNow = "2016/12/20 10:00:00";

// The text shrinks the closer the date is to the clock. The same day gives the time in both
// variants, another day of the same year gives month/day with the time only in WithTime, and
// another year gives the full date in both.
TEST(MessageRuleDate, ShortTextAgainstTheLocalClock) {
    struct Case {
        const char* date;
        const char* withTime;
        const char* dateOnly;
    };
    // Month, day and hour lose their leading zero but minutes keep two digits: 2016-01-02 00:07
    // becomes "1/2 0:07". The full form keeps its zeros, as in 2017/03/07, which also shows that a
    // later year is treated like an earlier one. 2015-12-20 shares month and day with the clock,
    // so it fails if the year is not compared. In "09:-5" a parser that accepts a sign would read
    // a number, yet the date must be refused.
    const Case cases[] = {
        {"2016-12-20 09:05:33", "9:05", "9:05"},
        {"2016-12-19 23:59:59", "12/19 23:59", "12/19"},
        {"2016-01-02 00:07:00", "1/2 0:07", "1/2"},
        {"2015-12-20 09:05:33", "2015/12/20", "2015/12/20"},
        {"2017-03-07 09:05:33", "2017/03/07", "2017/03/07"},
        {"2016/12/20 09:05:33", "9:05", "9:05"},   // the separators are not read
        {"2016.12.19T23:59:59", "12/19 23:59", "12/19"},
        {"2016-12-20 09:05", "9:05", "9:05"},      // 16 characters: the seconds are not read
        {"", "", ""},
        {"2016-12-20 09:0", "", ""},               // shorter than the fixed form
        {"2016-12-2", "", ""},
        {"2016-12-2x 09:05:33", "", ""},           // no digits where a number is read
        {"abcd-12-20 09:05:33", "", ""},
        {"2016-12-20 09:-5:33", "", ""},
        {"                   ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(MessageRule::dateText(c.date, Variant::WithTime, kNow), c.withTime);
        EXPECT_EQ(MessageRule::dateText(c.date, Variant::DateOnly, kNow), c.dateOnly);
    }
    // Against the real clock the same day gives the time alone.
    const std::string now = MessageRule::localNowText();
    // The substr calls below cut at fixed positions, so the length has to be right before they
    // run.
    ASSERT_EQ(now.size(), 19u);
    const std::string today = now.substr(0, 4) + "-" + now.substr(5, 2) + "-" + now.substr(8, 2) + " 07:08:09";
    EXPECT_EQ(MessageRule::dateText(today, Variant::DateOnly), "7:08");
}

// The key is the first 19 characters of a well-formed date, which makes plain string order the
// same as time order. It is stricter than dateText: "2016-12-20 09:05" has a display text, but
// without seconds it sorts as the oldest.
TEST(MessageRuleDate, BrokenDatesSortAsTheOldest) {
    struct Case {
        const char* date;
        const char* key;
    };
    const Case cases[] = {
        {"2016-12-20 09:05:33", "2016-12-20 09:05:33"},
        {"2016-12-20 09:05:33.123", "2016-12-20 09:05:33"},
        {"2016-12-20 09:05", "0000-00-00 00:00:00"},
        {"2016-12-20 09:05:3x", "0000-00-00 00:00:00"},
        {"", "0000-00-00 00:00:00"},
        {"garbage garbage gar", "0000-00-00 00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageRule::sortKey(c.date), c.key) << c.date;
    // Compared raw, "x" would come after "1999" because letters follow digits. The all-zero key is
    // what puts it first.
    EXPECT_LT(MessageRule::sortKey("x"), MessageRule::sortKey("1999-01-01 00:00:00"));
}

// A range is first-last with both ends included, counted from letter 0, and the nth range belongs
// to the nth URL. A range or URL without a partner opens nothing.
TEST(MessageRuleLinks, RangesChooseTheUrlsOfATappedLetter) {
    struct Case {
        const char* name;
        const char* urls;
        const char* ranges;
        int letter;
        std::vector<std::string> opened;
    };
    const std::string a = "http://a.test/", b = "https://b.test/";
    // With "0-5,3-8", letter 4 lies in both ranges, so both URLs come back in list order. With one
    // URL and "0-3,10-12", letter 11 hits the second range, which has no URL, and the result is
    // empty.
    const Case cases[] = {
        {"first range", "http://a.test/,https://b.test/", "0-3,10-12", 2, {a}},
        {"last letter of a range", "http://a.test/,https://b.test/", "0-3,10-12", 3, {a}},
        {"between ranges", "http://a.test/,https://b.test/", "0-3,10-12", 5, {}},
        {"second range", "http://a.test/,https://b.test/", "0-3,10-12", 11, {b}},
        {"overlapping ranges open one page each", "http://a.test/,https://b.test/", "0-5,3-8", 4, {a, b}},
        {"more ranges than URLs", "http://a.test/", "0-3,10-12", 11, {}},
        {"fewer ranges than URLs", "http://a.test/,https://b.test/", "0-3", 2, {a}},
        {"no link at all", "", "0-3", 2, {}},
        {"no letter tapped", "http://a.test/", "0-3", -1, {}},
        {"range without digits reads 0-0", "http://a.test/", "x-y", 0, {a}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MessageRule::Links links = MessageRule::parseLinks(c.urls, c.ranges);
        EXPECT_EQ(MessageRule::urlsAtLetter(links, c.letter), c.opened);
    }
    const MessageRule::Links none = MessageRule::parseLinks("", "0-3,4-5");
    EXPECT_EQ(none.urls.size(), 0u);
    EXPECT_EQ(none.ranges.size(), 0u) << "the index list is not read without URLs";
    const MessageRule::Links two = MessageRule::parseLinks("http://a.test/,https://b.test/", "4-24,30-31");
    ASSERT_EQ(two.ranges.size(), 2u);
    EXPECT_EQ(two.ranges[0], std::make_pair(4, 24));
    EXPECT_EQ(two.ranges[1], std::make_pair(30, 31));
}

// The scheme has to stand at the very start and in lower case, so a leading space or "HTTP" is
// enough to refuse a link.
TEST(MessageRuleLinks, OnlyWebLinksMayOpen) {
    struct Case {
        const char* url;
        bool open;
    };
    for (const Case c : {Case{"http://a.test/", true}, Case{"https://a.test/x", true}, Case{"javascript:alert(1)", false},
                         Case{"file:///etc/passwd", false}, Case{"ccjs://goBack", false}, Case{"HTTP://a.test/", false},
                         Case{"", false}, Case{" http://a.test/", false}}) {
        EXPECT_EQ(MessageRule::isOpenableUrl(c.url), c.open) << c.url;
    }
}

TEST(MessageRuleReadMark, KeyOfARoom) {
    EXPECT_EQ(MessageRule::readMarkKey(37), "readed_no_37");
    EXPECT_EQ(MessageRule::readMarkKey(0), "readed_no_0");
}

// The offset runs from view height minus content height at the top up to 0 at the bottom. For 2000
// in a view of 800 the top is -1200, so the 300 point margin ends at -900 and -899 no longer asks.
TEST(MessageRulePaging, AsksOnlyNearTheTopOfAHigherContent) {
    struct Case {
        const char* name;
        bool loading;
        int content;
        float view;
        float offsetY;
        bool asks;
    };
    // In the last two rows the offset is exactly the top position (800 - 500 = 300, and 800 - 800
    // = 0), so only the rule that the content must be higher than the view keeps them from asking.
    const Case cases[] = {
        {"at the top", false, 2000, 800, -1200, true},
        {"300 points below the top", false, 2000, 800, -900, true},
        {"301 points below the top", false, 2000, 800, -899, false},
        {"at the bottom", false, 2000, 800, 0, false},
        {"while loading", true, 2000, 800, -1200, false},
        {"content shorter than the view", false, 500, 800, 300, false},
        {"content as high as the view", false, 800, 800, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageRule::wantsOlderPage(c.loading, c.content, vantor::Size(720, c.view), c.offsetY), c.asks)
            << c.name;
    }
}

// openLinksAt is given no parent for its pages, so the fixture supplies a node named TownScene,
// and the tests look for opened pages among its children.
class MessageRuleSceneTest : public FooterTest {
public:
    void SetUp() override {
        FooterTest::SetUp();
        town = vantor::Node::create();  // the town scene's layer, as screens find it
        town->setName("TownScene");
        scene->addChild(town);
    }
    /// The world centre of letter i of label.
    static vantor::Vec2 letterCentre(vantor::Label* label, int i) { return centreOf(label->getLetter(i)); }
    // Looks at direct children only and skips other nodes, such as the label's holder in the tap
    // test.
    std::vector<WebViewLoadLayer*> pages() const {
        std::vector<WebViewLoadLayer*> out;
        for (vantor::Node* child : town->getChildren()) {
            if (auto* page = dynamic_cast<WebViewLoadLayer*>(child)) out.push_back(page);
        }
        return out;
    }
    vantor::Node* town = nullptr;
};

TEST_F(MessageRuleSceneTest, TapOnALinkLetterOpensItsPageOnTheTown) {
    auto* holder = vantor::Node::create();
    town->addChild(holder);
    vantor::Label* label = vantor::Label::createWithSystemFont("abcdefghijklmnop", "Helvetica", 24);
    label->setPosition(vantor::Vec2(300, 600));
    holder->addChild(label);
    const MessageRule::Links links = MessageRule::parseLinks("http://a.test/,https://b.test/", "0-3,10-12");
    struct Case {
        int letter;
        std::vector<std::string> urls;
    };
    for (const Case& c : {Case{2, {"http://a.test/"}}, Case{3, {"http://a.test/"}}, Case{5, {}},
                          Case{11, {"https://b.test/"}}}) {
        SCOPED_TRACE(c.letter);
        // Pages stay open from one case to the next, so each case is judged by growth: the totals
        // run 1, 2, 2, 3.
        const std::vector<WebViewLoadLayer*> before = pages();
        const vantor::Vec2 at = letterCentre(label, c.letter);
        EXPECT_EQ(MessageRule::tappedLetter(label, at), c.letter);
        EXPECT_EQ(MessageRule::openLinksAt(label, links, at), static_cast<int>(c.urls.size()));
        const std::vector<WebViewLoadLayer*> after = pages();
        ASSERT_EQ(after.size(), before.size() + c.urls.size());
        for (WebViewLoadLayer* page : after) EXPECT_EQ(page->getLocalZOrder(), 1000001);
    }
    // A point off the label gives letter -1, which no range contains, so nothing opens.
    EXPECT_EQ(MessageRule::tappedLetter(label, vantor::Vec2(5, 5)), -1);
    EXPECT_EQ(MessageRule::openLinksAt(label, links, vantor::Vec2(5, 5)), 0);

    // A link that is no web page is never opened, though it is coloured like one.
    const size_t before = pages().size();
    // Letter 1 is inside 0-3, so the tap does hit the range; the zero is due to the kind of URL.
    const MessageRule::Links odd = MessageRule::parseLinks("javascript:alert(1)", "0-3");
    EXPECT_EQ(MessageRule::openLinksAt(label, odd, letterCentre(label, 1)), 0);
    EXPECT_EQ(pages().size(), before);
}

TEST_F(MessageRuleSceneTest, LinkLettersAreBlueAndTheRestBlackByCodePoint) {
    vantor::Label* label = vantor::Label::createWithSystemFont("見てhttp://a", "Helvetica", 24);
    scene->addChild(label);
    // Two Japanese characters and eight ASCII ones. Counted in UTF-8 bytes, the "h" would be at 6
    // instead of 2 and the ranges would colour the wrong letters.
    ASSERT_EQ(label->getStringLength(), 10);
    // The second range runs past the end: it colours up to the last letter and no further.
    MessageRule::colourLinks(label, MessageRule::parseLinks("http://a,http://b", "2-5,8-40"));
    // One character per letter, b for blue and k for black: 2-5 is blue, and 8-40 is cut to 8-9.
    const std::string expected = "kkbbbbkkbb";
    for (int i = 0; i < label->getStringLength(); ++i) {
        const vantor::Color3B want = expected[i] == 'b' ? vantor::Color3B::BLUE : vantor::Color3B::BLACK;
        EXPECT_EQ(label->getLetter(i)->getColor(), want) << "letter " << i;
    }
    EXPECT_EQ(label->getLetter(10), nullptr);
}

// An accepted call sets the flag, runs the callback and returns true. Until the flag clears,
// further calls return false without running it.
TEST_F(MessageRuleSceneTest, PagingLocksForTwoSeconds) {
    auto* list = vantor::Node::create();
    scene->addChild(list);
    vantor::ScrollView* view = vantor::ScrollView::create(vantor::Size(720, 800));
    list->addChild(view);
    view->setContentOffset(vantor::Vec2(0, -1200));
    bool loading = false;
    int asked = 0;
    // The flag is passed by address because it is cleared later, as the scene's time advances, and
    // not before the call returns.
    auto scroll = [&] { return MessageRule::pageOnScroll(list, view, 2000, &loading, [&asked] { ++asked; }); };
    EXPECT_TRUE(scroll());
    EXPECT_TRUE(loading);
    EXPECT_FALSE(scroll()) << "locked";
    advance(1.9f);
    EXPECT_FALSE(scroll());
    // Brings the total to 2.05 s, just past the lock. The refused call at 1.9 s must not have
    // restarted the wait, or the flag would still be set here.
    advance(0.15f);
    EXPECT_FALSE(loading);
    EXPECT_TRUE(scroll());
    EXPECT_EQ(asked, 2);
    // A content shorter than its view never asks.
    loading = false;
    // The flag was reset because the last accepted call locked it again; otherwise this refusal
    // could come from the lock and would prove nothing about the height.
    EXPECT_FALSE(MessageRule::pageOnScroll(list, view, 500, &loading, [&asked] { ++asked; }));
    EXPECT_EQ(asked, 2);
}

} // namespace
