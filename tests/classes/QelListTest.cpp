#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/QelList.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

using Row = QelList::Row;

QelList resourceTable(const std::string& text) {
    QelList list;
    list.setDelimiter(",", "@");
    list.import_tsv(text);
    return list;
}

TEST(QelListTest, ReadsTheResourceTableAndAnswersOutOfRangeReads) {
    const QelList list = resourceTable("filename,folder,size@a.png,x/,10@");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0], (Row{{"filename", "a.png"}, {"folder", "x/"}, {"size", "10"}}));
    EXPECT_EQ(list.getValue(0, "folder"), "x/");
    EXPECT_EQ(list.getValue(0, "nothing"), "");
    EXPECT_EQ(list.getValue(1, "filename"), "");
    EXPECT_EQ(list.getValue(-1, "filename"), "");
    EXPECT_EQ(list[5], (Row{{"", ""}}));
    EXPECT_EQ(list[-1], (Row{{"", ""}}));
}

TEST(QelListTest, RowsOfOtherLengthsAndEmptyLines) {
    struct Case {
        std::string text;
        std::vector<Row> rows;
    };
    const std::vector<Case> cases = {
        // A short row lacks the later columns; cells past the header go under its last
        // name, which already holds the first value.
        {"a,b,c@1@1,2,3,4,5@", {Row{{"a", "1"}}, Row{{"a", "1"}, {"b", "2"}, {"c", "3"}}}},
        {"a,b@@@1,2@@3,4", {Row{{"a", "1"}, {"b", "2"}}, Row{{"a", "3"}, {"b", "4"}}}},
        {"a,b", {}},
        // No header (the first line is empty): the other lines are not entered.
        {"@1,2@3,4@", {}},
        {"", {}},
        {"a,,b@x,y,z", {Row{{"a", "x"}, {"", "y"}, {"b", "z"}}}},
    };
    for (const auto& c : cases) {
        const QelList list = resourceTable(c.text);
        ASSERT_EQ(list.size(), static_cast<int>(c.rows.size())) << c.text;
        for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(list[static_cast<int>(i)], c.rows[i]) << c.text;
    }
}

TEST(QelListTest, ExportRoundTripsAndSkipsMissingCells) {
    const std::string text = "filename,folder,size@a.png,x/,10@b.png,y/,20@";
    EXPECT_EQ(resourceTable(text).export_tsv(), text);

    // A row without a column writes neither its value nor a delimiter.
    EXPECT_EQ(resourceTable("a,b,c@1,2,3@4@").export_tsv(), "a,b,c@1,2,3@4@");
    // A header alone exports nothing.
    EXPECT_EQ(resourceTable("a,b,c@").export_tsv(), "");

    // Re-importing what was exported gives the same rows.
    const QelList first = resourceTable(text);
    const QelList second = resourceTable(first.export_tsv());
    ASSERT_EQ(second.size(), first.size());
    for (int i = 0; i < first.size(); ++i) EXPECT_EQ(second[i], first[i]);
}

TEST(QelListTest, ImportsAppendAndDefaultsAreSlashLetterTexts) {
    QelList list;
    list.setDelimiter(",", "@");
    list.import_tsv("a,b@1,2@");
    list.import_tsv("c@3@");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1], (Row{{"c", "3"}}));
    EXPECT_EQ(list.export_tsv(), "a,b,c@1,2@3@");

    QelList defaults;
    defaults.import_tsv("name/tkind/nx/ty/n");
    ASSERT_EQ(defaults.size(), 1);
    EXPECT_EQ(defaults[0], (Row{{"name", "x"}, {"kind", "y"}}));
    QelList tabs;
    tabs.import_tsv("name\tkind\nx\ty\n");
    EXPECT_EQ(tabs.size(), 0);  // one line with one cell: a header only
}

class QelListLogTest : public GameTest {};

TEST_F(QelListLogTest, PrintWritesEachRowToTheDebugLog) {
    QelConsoleUtil::setVisibleLog(true);
    const QelList list = resourceTable("filename,size@a.png,10@b.png@");
    LogCapture capture;
    list.print();
    EXPECT_EQ(capture.texts(LogSink::Platform),
              (std::vector<std::string>{"[0] =>", "    [filename] => [a.png]", "    [size] => [10]", "[1] =>",
                                        "    [filename] => [b.png]"}));
}

} // namespace
