/*
 * Tests QelVector, a sequence that answers a bad index with a log line and a fallback. Reads fall
 * back to the last element, or to a default value when there is none; set() and remove() leave the
 * content as it was. The fixture switches the log on because the tests compare the exact lines in
 * the Platform sink, and one test switches it off to show that the results stay the same. The last
 * test covers pointer elements, which clear() does not release.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/QelVector.h"

using classestest::GameTest;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

class QelVectorTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        QelConsoleUtil::setVisibleLog(true);
    }
    // insert() without an index and push_back() both append, so the order is a, b, c.
    static QelVector<std::string> abc() {
        QelVector<std::string> v;
        v.insert("a");
        v.insert("b");
        v.push_back("c");
        return v;
    }
    // Copies through the iterators, so comparing contents adds no bounds line to the log.
    static std::vector<std::string> items(const QelVector<std::string>& v) { return {v.begin(), v.end()}; }
};

TEST_F(QelVectorTest, OutOfRangeReadsLogAndGiveTheLastElement) {
    const auto v = abc();
    struct Case {
        int index;
        std::string value;
        std::string line;  // "" when nothing is logged
    };
    const std::vector<Case> cases = {
        {0, "a", ""},
        {1, "b", ""},
        {2, "c", ""},
        {3, "c", "out of bound in QelVector at(). size=3, index=3"},
        {-1, "c", "out of bound in QelVector at(). size=3, index=-1"},
        {7, "c", "out of bound in QelVector at(). size=3, index=7"},
    };
    for (const auto& c : cases) {
        for (bool bracket : {false, true}) {
            // A fresh capture for each read: a bad index must give exactly one line, and both ways
            // of reading log the same text, naming at().
            LogCapture capture;
            EXPECT_EQ(bracket ? v[c.index] : v.at(c.index), c.value) << c.index;
            const auto texts = capture.texts(LogSink::Platform);
            if (c.line.empty()) {
                EXPECT_TRUE(texts.empty()) << c.index;
            } else {
                EXPECT_EQ(texts, std::vector<std::string>{c.line}) << c.index;
            }
        }
    }
}

TEST_F(QelVectorTest, ReadingAnEmptySequenceLogsAndGivesADefaultElement) {
    // With no last element to give, a read returns the default of its type: "", 0, an empty map or
    // nullptr. Each of the five reads logs its own line with size=0.
    LogCapture capture;
    QelVector<std::string> strings;
    EXPECT_EQ(strings.at(0), "");
    EXPECT_EQ(strings[-1], "");
    QelVector<int> ints;
    EXPECT_EQ(ints.at(0), 0);
    QelVector<std::map<std::string, std::string>> rows;
    EXPECT_TRUE(rows[2].empty());
    QelVector<vantor::Node*> nodes;
    EXPECT_EQ(nodes.at(0), nullptr);
    EXPECT_EQ(capture.texts(LogSink::Platform),
              (std::vector<std::string>{"out of bound in QelVector at(). size=0, index=0",
                                        "out of bound in QelVector at(). size=0, index=-1",
                                        "out of bound in QelVector at(). size=0, index=0",
                                        "out of bound in QelVector at(). size=0, index=2",
                                        "out of bound in QelVector at(). size=0, index=0"}));
}

TEST_F(QelVectorTest, OutOfRangeWritesLogAndChangeNothing) {
    auto v = abc();
    LogCapture capture;
    // Index 3 equals the size: set() replaces existing elements and does not append. The valid
    // set() after it logs nothing, so the next expected line is already one of remove().
    v.set("x", 3);
    EXPECT_EQ(items(v), (std::vector<std::string>{"a", "b", "c"}));
    v.set("x", 1);
    EXPECT_EQ(items(v), (std::vector<std::string>{"a", "x", "c"}));

    auto r = abc();
    EXPECT_TRUE(r.remove(0));
    EXPECT_EQ(items(r), (std::vector<std::string>{"b", "c"}));
    // Index 2 was valid before the removal; the logged size is the 2 elements left, not 3.
    EXPECT_FALSE(r.remove(2));
    EXPECT_FALSE(r.remove(-1));
    EXPECT_EQ(items(r), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(capture.texts(LogSink::Platform),
              (std::vector<std::string>{"out of bound in QelVector set(). size=3, index=3",
                                        "out of bound in QelVector remove(). size=2, index=2",
                                        "out of bound in QelVector remove(). size=2, index=-1"}));
}

TEST_F(QelVectorTest, IndexCheckResultsDoNotDependOnTheLogSwitch) {
    QelConsoleUtil::setVisibleLog(false);
    LogCapture capture;
    auto v = abc();
    EXPECT_EQ(v.at(9), "c");
    EXPECT_FALSE(v.remove(9));
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(QelVectorTest, InsertFindAndCopies) {
    QelVector<std::string> ab;
    ab.insert("a");
    ab.insert("b");
    auto front = ab;
    front.insert("z", 0);
    EXPECT_EQ(items(front), (std::vector<std::string>{"z", "a", "b"}));
    auto back = ab;
    // An index equal to the size appends here, unlike in set().
    back.insert("z", 2);
    EXPECT_EQ(items(back), (std::vector<std::string>{"a", "b", "z"}));
    EXPECT_EQ(items(ab), (std::vector<std::string>{"a", "b"}));

    QelVector<std::string> empty;
    EXPECT_FALSE(empty.find("b"));
    QelVector<std::string> abb = ab;
    abb.insert("b");
    EXPECT_TRUE(abb.find("b"));
    EXPECT_FALSE(abb.find("B"));

    // Reads are copies; assignment copies; self-assignment changes nothing.
    std::string read = ab.at(0);
    read += "!";
    EXPECT_EQ(ab.at(0), "a");
    QelVector<std::string> s;
    QelVector<std::string> t = abc();
    s = t;
    t.set("q", 0);
    EXPECT_EQ(items(s), (std::vector<std::string>{"a", "b", "c"}));
    auto& same = s;
    s = same;
    EXPECT_EQ(items(s), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(std::vector<std::string>(s.rbegin(), s.rend()), (std::vector<std::string>{"c", "b", "a"}));
    s.clear();
    EXPECT_EQ(s.size(), 0);
}

TEST_F(QelVectorTest, ClearingPointersLeavesTheNodesWithTheirParent) {
    auto* parent = vantor::Node::create();
    // This reference keeps the parent alive through the drain below; release() at the end gives it
    // back.
    parent->retain();
    QelVector<vantor::Node*> nodes;
    for (int i = 0; i < 3; ++i) {
        auto* child = vantor::Node::create();
        parent->addChild(child);
        nodes.insert(child);
    }
    nodes.clear();
    // Draining drops the references held by the pool, so a child whose count clear() had lowered
    // would show up in the checks below.
    vantor::AutoreleasePool::instance().drain();
    EXPECT_EQ(parent->getChildrenCount(), 3u);
    for (auto* child : parent->getChildren()) EXPECT_EQ(child->getReferenceCount(), 2u);  // parent + the list
    parent->release();
}

} // namespace
