/*
 * Checks free helper functions for text, numbers, time, screen coordinates and files, mostly by
 * running tables of inputs against expected results. The text, number and time tests need no
 * fixture. The display tests set the director's frame size before calling the helpers, which
 * derive their ratios and margins from it. The file tests build real folder trees under the
 * fixture's temporary root and look at the disk afterwards, with a log capture where the messages
 * matter too.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/Helpers.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;
using vantor::Vec2;
namespace fs = std::filesystem;

namespace {

// Copies into a std::vector so that results can be compared with plain vector literals.
std::vector<std::string> items(const QelVector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(TextHelpersTest, SplitKeepsEmptyPiecesAndSplitVectorDropsThem) {
    struct Case {
        std::string text, delimiter;
        std::vector<std::string> split, splitVector;
    };
    // split gives one piece more than there are delimiters: "a,,b," holds three and yields four
    // pieces, and the empty text yields one empty piece. split_vector yields nothing at all for
    // the empty text.
    const std::vector<Case> cases = {
        {"a,,b,", ",", {"a", "", "b", ""}, {"a", "b"}},
        {"abc", ",", {"abc"}, {"abc"}},
        {"", ",", {""}, {}},
        {"a,", ",", {"a", ""}, {"a"}},
        {",a", ",", {"", "a"}, {"a"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(items(split(c.text, c.delimiter)), c.split) << c.text;
        // split_vector takes a single character as its delimiter, hence the [0].
        EXPECT_EQ(split_vector(c.text, c.delimiter[0]), c.splitVector) << c.text;
    }
    // A delimiter of several characters, as the resource list's "@@".
    EXPECT_EQ(items(split("x@@y@z@@", "@@")), (std::vector<std::string>{"x", "y@z", ""}));

    // The separator goes only between items, so one item comes back bare and an empty list gives
    // an empty text.
    EXPECT_EQ(implode_vector({"1", "2", "3"}, ","), "1,2,3");
    EXPECT_EQ(implode_vector({"only"}, ","), "only");
    EXPECT_EQ(implode_vector({}, ","), "");
}

TEST(TextHelpersTest, Utf8CountingAndCutting) {
    const std::string text = "a\xE3\x81\x82\xF0\x9F\x98\x80";  // a, あ, 😀
    EXPECT_EQ(calcStrLength(text), 3);
    EXPECT_EQ(calcStrLength(""), 0);
    struct Cut {
        int n;
        std::string result;
    };
    // The count is in characters, not bytes: 2 keeps 1 + 3 = 4 bytes. Zero and negative counts
    // still give the first character, and a count past the end gives the whole text.
    for (const Cut& c : std::vector<Cut>{{2, "a\xE3\x81\x82"}, {0, "a"}, {-4, "a"}, {1, "a"}, {3, text}, {10, text}}) {
        EXPECT_EQ(calcStrSub(text, c.n), c.result) << c.n;
    }
    EXPECT_EQ(calcStrSub("", 3), "");
    EXPECT_EQ(items(splitByUtf8(text)), (std::vector<std::string>{"a", "\xE3\x81\x82", "\xF0\x9F\x98\x80"}));
    // A stray continuation byte starts a 2-byte character; a character cut short by the
    // end of the text still counts as one and keeps its remaining bytes.
    EXPECT_EQ(calcStrLength("\x80z"), 1);
    // The lead byte E3 announces three bytes, but only two are left.
    EXPECT_EQ(items(splitByUtf8("b\xE3\x81")), (std::vector<std::string>{"b", "\xE3\x81"}));
}

TEST(TextHelpersTest, ReplaceInPlaceNeverRescansTheInsertedText) {
    std::string text = "x\xC2\xA5ny\xC2\xA5n";  // x¥ny¥n
    // The argument itself is changed and the result is also returned, so both are checked. The yen
    // sign takes two bytes, so each match replaces three bytes by one.
    const std::string copy = strReplace(text, "\xC2\xA5n", "\n");
    EXPECT_EQ(text, "x\ny\n");
    EXPECT_EQ(copy, "x\ny\n");
    // The replacement contains the search text. The search has to go on behind what was inserted,
    // or it would find its own "a" again without end; "aba" becomes "aa" + "b" + "aa".
    std::string grow = "aba";
    EXPECT_EQ(strReplace(grow, "a", "aa"), "aabaa");
    std::string none = "abc";
    EXPECT_EQ(strReplace(none, "z", "y"), "abc");
}

TEST(TextHelpersTest, UrlEncodeKeepsTheUnreservedSetAndTheEqualsSign) {
    struct Case {
        std::string in, out;
    };
    // Escaping works byte by byte with upper-case hex digits. An embedded zero byte ends the text,
    // so five bytes come out as "ab"; that case passes its length explicitly because a bare
    // literal would already be cut when the string is built.
    const std::vector<Case> cases = {
        {"A-z_0.~=", "A-z_0.~="},
        {"/", "%2F"},
        {"\xE3", "%E3"},
        {"a b&c", "a%20b%26c"},
        {"http://x.jp/?q=1", "http%3A%2F%2Fx.jp%2F%3Fq=1"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(URLEncode(c.in), c.out) << c.in;
}

TEST(NumberHelpersTest, CountJsonDataStopsAtTheFirstMissingOrNullKey) {
    struct Case {
        std::string json;
        int count;
    };
    // Keys are tried as "0", "1", "2" and so on. In the first case "2" is missing, so the count is
    // 2 although "3" exists. Empty text, 0 and false are values and count; only null or a missing
    // key ends the run. An array has no such string keys and gives 0.
    const std::vector<Case> cases = {
        {R"({"0": 1, "1": {"a": 2}, "3": 3})", 2},
        {R"({"0": null, "1": 1})", 0},
        {R"([1, 2, 3])", 0},
        {R"({})", 0},
        {R"("text")", 0},
        {R"({"0": "", "1": 0, "2": false})", 3},
    };
    for (const auto& c : cases) {
        std::string err;
        const json11::Json json = json11::Json::parse(c.json, err);
        ASSERT_TRUE(err.empty()) << c.json;
        EXPECT_EQ(countJsonData(json), c.count) << c.json;
    }
    // A default-constructed Json is null.
    EXPECT_EQ(countJsonData(json11::Json()), 0);
}

TEST(NumberHelpersTest, FromStringReadsLikeAStreamAndGivesZeroWithoutANumber) {
    struct IntCase {
        std::string text;
        int value;
    };
    // Leading blanks are skipped and reading stops at the first character that does not fit the
    // number. 99999999999 is too large for an int and gives 0, where a bare stream extraction
    // would store INT_MAX.
    for (const IntCase& c : std::vector<IntCase>{
             {"", 0}, {"  7", 7}, {"7days", 7}, {"-3", -3}, {" 42x", 42}, {"x42", 0}, {"   ", 0}, {"99999999999", 0}}) {
        EXPECT_EQ(fromString<int>(c.text), c.value) << c.text;
    }
    EXPECT_FLOAT_EQ(fromString<float>("0.5"), 0.5f);
    // This value needs more than 32 bits, so the test relies on a 64-bit long.
    EXPECT_EQ(fromString<long>("1234567890123"), 1234567890123L);
    EXPECT_EQ(fromString<unsigned long>("18"), 18UL);
    EXPECT_EQ(toString<int>(-12), "-12");
    EXPECT_EQ(toString<int>(INT_MIN), "-2147483648");
}

TEST(NumberHelpersTest, RandomIntStaysInItsRangeAndReachesBothEnds) {
    // Both ends belong to the range, so a range of one value is valid and always gives that value.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(getRandomInt(5, 5), 5);
    std::set<int> seen;
    // Stops early once all 100 values have appeared. With even draws, the chance that a given
    // value is still missing after 5000 is 0.99^5000, about 1.5e-22, so a failure here points to
    // the range and not to bad luck.
    for (int i = 0; i < 5000 && seen.size() < 100; ++i) {
        const int v = getRandomInt(0, 99);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 99);
        seen.insert(v);
    }
    EXPECT_TRUE(seen.count(0));
    EXPECT_TRUE(seen.count(99));
    // The differences are 3 and 4, so the distance is sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(calculateDistance(Vec2(1, 1), Vec2(4, 5)), 5.f);
    EXPECT_FLOAT_EQ(calculateDistanceAtHexMap(Vec2(0, 0), Vec2(3, 2)), 5.f);
}

TEST(TimeHelpersTest, TimeToStringFormatsTheLocalTime) {
    struct tm local {};
    // struct tm counts years from 1900 and months from 0, so month 0 is January.
    local.tm_year = 2024 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 31;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    // A negative value lets mktime work out daylight saving itself. As the timestamp is made from
    // local time, the expected text holds in any time zone.
    local.tm_isdst = -1;
    const int t = static_cast<int>(std::mktime(&local));
    EXPECT_EQ(timeToString(t), "20240131 09:05:07");

    const int now = getNowTime();
    // Compared in seconds in spite of the name; the 2 s tolerance covers the clock moving on
    // between the two calls.
    EXPECT_NEAR(getNowTimeInMilli(), now, 2.0);
    const std::time_t tt = now;
    struct tm today {};
    ::localtime_r(&tt, &today);
    // This is the day of the week, with 0 for Sunday, not the number of the week in the year.
    EXPECT_EQ(getNowWeek(), today.tm_wday);
}

class DisplayHelpersTest : public GameTest {};

TEST_F(DisplayHelpersTest, RatiosAndMarginsForSeveralScreens) {
    struct Screen {
        float frameW, frameH;
        float ratio, marginW, marginH;
    };
    // Margins are for one side, in units of the 720x1280 layout. A 960x1280 frame leaves (960 -
    // 720) / 2 = 120. A 640x1280 frame shrinks the layout to 1137.78 high and leaves 71.11. A
    // 1280x1920 frame brought to a height of 1280 is 853.33 wide, which gives the ratio 1.185 and
    // the margin 66.67. A wider frame does not always raise the ratio: 960x1280 keeps 1.
    const std::vector<Screen> screens = {
        {720, 1280, 1.f, 0.f, 0.f},
        {1080, 1920, 1.f, 0.f, 0.f},                                      // exactly 16:9
        {960, 1280, 1.f, 120.f, 0.f},                                     // wider
        {640, 1280, 640.f / 720.f, 0.f, (1280.f - 640.f * 1280.f / 720.f) / 2.f},  // taller
        {1280, 1920, (1280.f * 1280.f / 1920.f) / 720.f, (1280.f * 1280.f / 1920.f - 720.f) / 2.f, 0.f},  // h / w = 1.5
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(testing::Message() << s.frameW << "x" << s.frameH);
        director()->setFrameSize(s.frameW, s.frameH);
        EXPECT_FLOAT_EQ(getVisibleRatio(), s.ratio);
        EXPECT_NEAR(getVisibleSpaceWidth(), s.marginW, 1e-3);
        EXPECT_NEAR(getVisibleSpaceHeight(), s.marginH, 1e-3);
        // The two conversions must undo each other when given the same factors. Each axis is tried
        // with 0, 0.5 and 1, in opposite directions.
        for (float a : {0.f, 0.5f, 1.f}) {
            const Vec2 p(123.f, 987.f);
            const Vec2 back = convertToDisplaySize(convertFromDisplaySize(p, a, 1.f - a), a, 1.f - a);
            EXPECT_NEAR(back.x, p.x, 1e-3);
            EXPECT_NEAR(back.y, p.y, 1e-3);
        }
    }
    director()->setFrameSize(960, 1280);
    // The side margin of 120 moves x from 360 to 480; there is no margin in height, so y stays at
    // 640.
    const Vec2 centre = convertFrom640x960(Vec2(360, 640));
    EXPECT_FLOAT_EQ(centre.x, 480.f);
    EXPECT_FLOAT_EQ(centre.y, 640.f);
    // With a factor of 0 the margin is not added, so x stays at 360.
    const Vec2 left = convertFromDisplaySize(Vec2(360, 640), 0.f, 0.f);
    EXPECT_FLOAT_EQ(left.x, 360.f);
    EXPECT_EQ(convertTo640x960(centre), Vec2(360, 640));
    // At this frame size both margins are 0 and the ratio is 1, so a conversion changes nothing.
    director()->setFrameSize(720, 1280);
    EXPECT_EQ(convertFromDisplaySize(Vec2(10, 20), 0.5f, 0.5f), Vec2(10, 20));
}

// Builds its trees under the fixture's root, so tear-down removes whatever a helper leaves behind.
class FileHelpersTest : public GameTest {
protected:
    // tree/a.txt, tree/sub/b.txt, tree/sub/deep/c.txt, tree/empty/
    std::string makeTree() {
        const std::string tree = root + "/tree";
        writeFile(tree + "/a.txt", "a");
        writeFile(tree + "/sub/b.txt", "b");
        writeFile(tree + "/sub/deep/c.txt", "c");
        // writeFile creates the parent folders of its files; this folder has no file and must be
        // made by itself.
        fs::create_directories(tree + "/empty");
        return tree;
    }
    // A folder outside the tree, and links to it and to a file in it from inside the tree.
    std::string linkOutside(const std::string& tree) {
        // Lies beside the tree, not in it, so keep.txt can only be lost if a helper follows one of
        // the links.
        const std::string outside = root + "/outside";
        writeFile(outside + "/keep.txt", "keep");
        fs::create_directory_symlink(outside, tree + "/sub/link_dir");
        fs::create_symlink(outside + "/keep.txt", tree + "/link_file");
        return outside;
    }
};

TEST_F(FileHelpersTest, DeleteFileThenDeleteDirRemovesTheWholeTree) {
    const std::string tree = makeTree();
    // The two calls work as a pair: delete_file removes the files at every depth and leaves the
    // folders standing, then delete_dir removes the folders.
    delete_file(tree);
    EXPECT_FALSE(fs::exists(tree + "/a.txt"));
    EXPECT_FALSE(fs::exists(tree + "/sub/deep/c.txt"));
    EXPECT_TRUE(fs::is_directory(tree + "/sub/deep"));
    delete_dir(tree);
    EXPECT_FALSE(fs::exists(tree));

    // Neither does anything to a file.
    writeFile(root + "/f.txt", "f");
    delete_file(root + "/f.txt");
    delete_dir(root + "/f.txt");
    EXPECT_TRUE(fs::exists(root + "/f.txt"));
}

TEST_F(FileHelpersTest, IsFileDeleteAnswersPerKind) {
    const std::string tree = makeTree();
    LogCapture capture;
    // The answer is 1 for a file that was removed, 0 for a folder, which is left alone with its
    // contents, and -1 when the path cannot be examined.
    EXPECT_EQ(is_file_delete((tree + "/a.txt").c_str()), 1);
    EXPECT_FALSE(fs::exists(tree + "/a.txt"));
    EXPECT_EQ(is_file_delete((tree + "/sub").c_str()), 0);
    EXPECT_TRUE(fs::exists(tree + "/sub/b.txt"));
    EXPECT_EQ(is_file_delete((tree + "/missing").c_str()), -1);
    // The two sinks are compared in full, so this also shows that the folder case logs nothing.
    EXPECT_EQ(capture.texts(LogSink::Engine), std::vector<std::string>{"delete filepath=" + tree + "/a.txt"});
    EXPECT_EQ(capture.texts(LogSink::Stdout),
              std::vector<std::string>{"Error: stat() No such file or directory: " + tree + "/missing"});
}

TEST_F(FileHelpersTest, ClearingHelpersRemoveWhatTheyPromise) {
    {
        const std::string tree = makeTree();
        // dir_clear empties the folder but keeps the folder itself; rmdir_path and
        // recursive_dir_clear below remove it as well.
        EXPECT_EQ(dir_clear(tree.c_str()), 0);
        EXPECT_TRUE(fs::is_directory(tree));
        EXPECT_TRUE(fs::is_empty(tree));
        EXPECT_EQ(dir_clear(tree.c_str()), 0);  // an empty folder
        fs::remove(tree);
    }
    {
        const std::string tree = makeTree();
        EXPECT_EQ(rmdir_path(tree.c_str()), 0);
        EXPECT_FALSE(fs::exists(tree));
    }
    {
        const std::string tree = makeTree();
        EXPECT_EQ(recursive_dir_clear(tree.c_str()), 0);
        EXPECT_FALSE(fs::exists(tree));
        // recursive_dir_clear also takes the path of a single file and removes it.
        writeFile(root + "/single", "x");
        EXPECT_EQ(recursive_dir_clear((root + "/single").c_str()), 0);
        EXPECT_FALSE(fs::exists(root + "/single"));
    }
    LogCapture capture;
    EXPECT_EQ(dir_clear((root + "/missing").c_str()), -1);
    EXPECT_EQ(rmdir_path((root + "/missing").c_str()), -1);
    EXPECT_EQ(capture.texts(LogSink::Stdout).at(0), "Error: opendir() No such file or directory " + root + "/missing");
}

TEST_F(FileHelpersTest, LinksAreNeverFollowedOutOfTheTree) {
    // Every helper that clears a tree: the links inside go, what they point to stays.
    struct Clear {
        const char* name;
        std::function<void(const std::string&)> run;
        // Whether the top folder goes too; only dir_clear leaves it.
        bool treeGone;
    };
    const std::vector<Clear> clears = {
        {"delete_file + delete_dir", [](const std::string& t) { delete_file(t); delete_dir(t); }, true},
        {"dir_clear", [](const std::string& t) { EXPECT_EQ(dir_clear(t.c_str()), 0); }, false},
        {"rmdir_path", [](const std::string& t) { EXPECT_EQ(rmdir_path(t.c_str()), 0); }, true},
        {"recursive_dir_clear", [](const std::string& t) { EXPECT_EQ(recursive_dir_clear(t.c_str()), 0); }, true},
    };
    for (const auto& c : clears) {
        SCOPED_TRACE(c.name);
        const std::string tree = makeTree();
        const std::string outside = linkOutside(tree);
        c.run(tree);
        EXPECT_EQ(slurp(outside + "/keep.txt"), "keep");
        EXPECT_EQ(fs::exists(tree), !c.treeGone);
        // symlink_status looks at the link itself. A plain exists() follows the link, so it would
        // also say false for a link left behind with its target gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree + "/sub/link_dir")));
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree + "/link_file")));
        // The next round builds both folders again under the same names.
        fs::remove_all(tree);
        fs::remove_all(outside);
    }

    // A folder handed in that is itself a link is not walked.
    const std::string outside = root + "/outside";
    writeFile(outside + "/keep.txt", "keep");
    fs::create_directory_symlink(outside, root + "/alias");
    // dir_clear reports the link as a failure, while delete_file and delete_dir pass over it
    // without a result to check.
    EXPECT_EQ(dir_clear((root + "/alias").c_str()), -1);
    delete_file(root + "/alias");
    delete_dir(root + "/alias");
    EXPECT_EQ(slurp(outside + "/keep.txt"), "keep");
    // recursive_dir_clear removes such a link as a link.
    EXPECT_EQ(recursive_dir_clear((root + "/alias").c_str()), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/alias")));
    EXPECT_EQ(slurp(outside + "/keep.txt"), "keep");
}

TEST_F(FileHelpersTest, LongPathsAreNotCut) {
    // Nested names that together pass 1024 bytes: a path cut there would name another
    // (here: no) file, and the clear would fail or remove the wrong one.
    std::string deep = root + "/long";
    while (deep.size() < 1100) deep += "/" + std::string(60, 'd');
    // Each folder adds 61 bytes with its slash, so deep ends up between 1100 and 1160 bytes and
    // the file name adds 101 more. Every single name stays below the usual limit of 255 bytes, so
    // only the length of the whole path is put to the test.
    const std::string target = deep + "/" + std::string(100, 'f');
    writeFile(target, "x");
    EXPECT_EQ(dir_clear((root + "/long").c_str()), 0);
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_empty(root + "/long"));
}

} // namespace
