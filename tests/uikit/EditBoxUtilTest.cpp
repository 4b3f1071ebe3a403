#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/EditBoxUtil.h"
#include "Tools/SaveData.h"
#include "UikitTestSupport.h"

namespace {

class EditBoxUtilTest : public uikittest::UikitTest {
public:
    void SetUp() override {
        UikitTest::SetUp();
        EditBoxUtil::ng_word_list.clear();
    }
    void TearDown() override {
        EditBoxUtil::ng_word_list.clear();
        UikitTest::TearDown();
    }
};

const std::string kInvalidMessage =
    "無効な文字列が含まれています\n\n無効文字一覧  : / \\ ? % * < > \" |\nその他、スペース等の空白";

TEST_F(EditBoxUtilTest, CheckEditBoxGivesTheFirstFailedChecksMessage) {
    SaveData::saveString("ng_word_list", R"({"0": {"text": "abc"}, "1": {"text": "xyz"}})");
    struct Case {
        std::string text;
        int max;
        std::string expected;
    };
    const std::string tooLong8 = "ニックネームが文字数制限を超えています\n※最大文字数8文字";
    const std::vector<Case> cases = {
        {"", 8, "ニックネームを入力してください"},
        {"", 0, "ニックネームを入力してください"},  // empty comes before the length
        {"123456789", 8, tooLong8},
        {"12345678", 8, ""},
        {"あいうえおかきく", 8, ""},    // eight characters of three bytes each
        {"あいうえおかきくけ", 8, tooLong8},
        {"abcabcabc", 8, tooLong8},  // too long and an NG word: only the length
        {"   ", 8, kInvalidMessage},  // spaces are not empty
        {"a\tb", 8, kInvalidMessage},
        {"a\nb", 8, kInvalidMessage},
        {"a\rb", 8, kInvalidMessage},
        {"a\xE3\x80\x80" "b", 8, kInvalidMessage},  // full-width space
        {"a%b", 8, kInvalidMessage},
        {"a|b", 8, kInvalidMessage},
        {":", 8, kInvalidMessage},
        {"a/b", 8, kInvalidMessage},
        {"a\\b", 8, kInvalidMessage},
        {"a?b", 8, kInvalidMessage},
        {"*", 8, kInvalidMessage},
        {"<>", 8, kInvalidMessage},
        {"\"", 8, kInvalidMessage},
        {"%abc", 8, kInvalidMessage},  // invalid characters come before NG words
        {"12abc34", 8, "NGワードが含まれています"},
        {"xyz", 8, "NGワードが含まれています"},
        {"ABC", 8, ""},  // case-sensitive
        {"ab c", 8, kInvalidMessage},
        {"全角　", 8, kInvalidMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text=" + c.text + " max=" + std::to_string(c.max));
        EXPECT_EQ(EditBoxUtil::checkEditBox(c.text, "ニックネーム", c.max), c.expected);
    }
}

TEST_F(EditBoxUtilTest, LengthAtTheLimitCountsCharactersNotBytes) {
    struct Case {
        std::string text;
        int length;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"abc", 3},
        {"あいう", 3},
        {"\xEF\xBB\xBF" "abc", 3},  // the byte-order mark is not counted
        {"\xEF\xBB\xBF", 0},
        {"\xEF\xBB", 1},  // two bytes are no mark: one cut sequence
        {"é😀a", 3},
        {"\x80\x80" "a", 3},         // stray continuation bytes count one each
        {"a\xE3\x81", 2},            // a sequence cut at the end counts once, nothing past it
        {"\xF0\x9F", 1},
        {"\xFF" "ab", 3},            // a lead byte without continuation bytes is one character
        {"\xE3\x81" "a", 2},
        {std::string("ab\0cd", 5), 2},  // the text ends at its first NUL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EditBoxUtil::utfLength(c.text), c.length);
        EXPECT_FALSE(EditBoxUtil::isOverUtfLength(c.text, c.length));
        EXPECT_TRUE(EditBoxUtil::isOverUtfLength(c.text, c.length - 1));
    }
    EXPECT_EQ(EditBoxUtil::utfLength(static_cast<const char*>(nullptr)), 0);
}

TEST_F(EditBoxUtilTest, CharUtfByteByLeadByte) {
    struct Case {
        unsigned lo, hi;
        int length;
    };
    const std::vector<Case> cases = {{0x00, 0x7F, 1}, {0x80, 0xC1, 0}, {0xC2, 0xDF, 2}, {0xE0, 0xEF, 3},
                                     {0xF0, 0xF7, 4}, {0xF8, 0xFB, 5}, {0xFC, 0xFD, 6}, {0xFE, 0xFF, 0}};
    for (const auto& c : cases)
        for (unsigned b = c.lo; b <= c.hi; ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(EditBoxUtil::charUTFByte(static_cast<unsigned char>(b)), c.length);
        }
}

TEST_F(EditBoxUtilTest, OverSubstringCutsWholeCharactersAndSurvivesMalformedBytes) {
    struct Case {
        std::string text;
        int max;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"あいうえお", 7, "あいうえお"},
        {"あいうえお", 3, "あいう"},
        {"あいうえお", 5, "あいうえお"},
        {"あいうえお", 0, "あいうえお"},
        {"abc", 1, "a"},
        {"", 3, ""},
        {"\x80\x80\x80\x80", 2, "\x80\x80"},   // stray continuation bytes: one byte each
        {"a\x80" "b", 2, "a\x80"},
        {"ab\xE3\x81", 3, "ab\xE3\x81"},       // a cut sequence ends at the text's end
        {"ab\xE3\x81", 9, "ab\xE3\x81"},
        {"\xFC\x80", 1, "\xFC\x80"},           // six bytes claimed, two there
        {"\xE3\x81" "ab", 2, "\xE3\x81" "a"},   // a cut sequence does not swallow what follows
        {"\xFE\xFF" "a", 2, "\xFE\xFF"},
        {std::string("ab\0cd", 5), 9, "ab"},  // stops at the first NUL
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.max));
        EXPECT_EQ(EditBoxUtil::overSubstring(c.text, c.max), c.expected);
    }
}

TEST_F(EditBoxUtilTest, InvalidCharactersInMalformedText) {
    struct Case {
        std::string text;
        bool invalid;
    };
    const std::vector<Case> cases = {
        {"", false},
        {"普通の名前", false},
        {"\x80%", true},          // a stray byte before a refused one
        {"\x80\x80", false},
        {"a\xE3\x80", false},     // a cut full-width space is not one, and nothing is read past it
        {"a\xE3", false},
        {"\xE3\x80\x80", true},
        {"\xFD\x80 ", true},     // a long lead byte does not hide the blank after it
        {"\xE3 ", true},
        {std::string("ab\0 ", 4), false},  // bytes after the first NUL are not the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EditBoxUtil::containInvalidChar(c.text), c.invalid);
    }
    EXPECT_EQ(EditBoxUtil::getInvalidCharsString(","), ":,/,\\,?,%,*,<,>,\",|");
}

TEST_F(EditBoxUtilTest, NgWordListFromTheStoreOrTheTitleScene) {
    struct Case {
        const char* what;
        std::string stored;
        std::vector<std::pair<std::string, bool>> texts;
    };
    const std::vector<Case> cases = {
        {"nothing stored", "", {{"abc", false}, {"", false}}},
        {"not JSON", "abc", {{"abc", false}}},
        {"not numbered", R"({"a": {"text": "abc"}})", {{"abc", false}}},
        {"a gap ends the list", R"({"0": {"text": "abc"}, "1": {"text": "xyz"}, "3": {"text": "zzz"}})",
         {{"12abc34", true}, {"xyz", true}, {"zzz", false}, {"ABC", false}}},
        {"an empty word matches everything", R"({"0": {"text": ""}})", {{"anything", true}, {"", true}}},
        {"a word that is not a string is empty", R"({"0": {"text": 5}})", {{"5", true}}},
        {"a missing text member is empty", R"({"0": {}})", {{"x", true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EditBoxUtil::ng_word_list.clear();
        SaveData::saveString("ng_word_list", c.stored);
        for (const auto& [text, ng] : c.texts) EXPECT_EQ(EditBoxUtil::isNgwordInText(text), ng) << text;
    }

    // Once loaded, the list stays in memory; the title scene replaces it.
    EditBoxUtil::ng_word_list.clear();
    SaveData::saveString("ng_word_list", R"({"0": {"text": "abc"}})");
    EXPECT_TRUE(EditBoxUtil::isNgwordInText("abc"));
    SaveData::saveString("ng_word_list", R"({"0": {"text": "def"}})");
    EXPECT_TRUE(EditBoxUtil::isNgwordInText("abc"));
    EXPECT_FALSE(EditBoxUtil::isNgwordInText("def"));
    EditBoxUtil::ng_word_list = R"({"0": {"text": "def"}})";
    EXPECT_TRUE(EditBoxUtil::isNgwordInText("def"));
}

} // namespace
