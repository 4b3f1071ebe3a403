// The read marks: the 500-id window, repeats that change and write nothing, the reload
// after a restart, text comparison of ids and a longer stored list keeping its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Scene/Home/Layer/ThreadList/AlreadyReadThreadStorage.h"
#include "Tools/Helpers.h"
#include "Tools/SaveData.h"
#include "platform/KeyValueStore.h"

namespace {

// Adds ids through the storage singleton and checks two views of the result: the list it holds in
// memory and the comma-joined text under kSaveKey. The fixture drops the singleton after the base
// set-up and again before the base tear-down, so a list held in memory does not pass from one test
// to the next. Tests that must see what the stored text yields call restart() first and then ask
// the new instance.
class AlreadyReadThreadStorageTest : public classestest::GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        AlreadyReadThreadStorage::resetInstance();
    }
    void TearDown() override {
        AlreadyReadThreadStorage::resetInstance();
        GameTest::TearDown();
    }
    static AlreadyReadThreadStorage* storage() { return AlreadyReadThreadStorage::getInstance(); }
    static std::string stored() { return SaveData::loadString(AlreadyReadThreadStorage::kSaveKey); }
    /// As the next start of the app: the store file opened again, the instance made anew.
    static void restart() {
        // Without this reset storage() would go on answering from the list in memory, and
        // reopening the store would prove nothing.
        AlreadyReadThreadStorage::resetInstance();
        vantor::KeyValueStore::instance().reopen();
    }
    // Both ends count: ids(2, 501) gives 500 strings, and from above to gives none.
    static std::vector<std::string> ids(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
        return out;
    }
};

TEST_F(AlreadyReadThreadStorageTest, The501stIdDropsTheOldest) {
    for (const std::string& id : ids(1, 500)) storage()->addAlreadyRead(id);
    EXPECT_EQ(stored(), implode_vector(ids(1, 500), ","));
    storage()->addAlreadyRead("501");
    // The window was full with 1 to 500, so 501 pushes out "1" and leaves 2 to 501, again 500 ids.
    EXPECT_FALSE(storage()->isAlreadyRead("1"));
    EXPECT_TRUE(storage()->isAlreadyRead("2"));
    EXPECT_EQ(storage()->getAlreadyReadWriteThreadIds(), ids(2, 501));
    EXPECT_EQ(stored(), implode_vector(ids(2, 501), ","));
}

TEST_F(AlreadyReadThreadStorageTest, ARepeatNeitherReordersNorWrites) {
    storage()->addAlreadyRead("10");
    storage()->addAlreadyRead("11");
    const std::uint64_t writes = vantor::KeyValueStore::instance().writeCount();
    storage()->addAlreadyRead("10");
    EXPECT_EQ(vantor::KeyValueStore::instance().writeCount(), writes);
    EXPECT_EQ(storage()->getAlreadyReadWriteThreadIds(), (std::vector<std::string>{"10", "11"}));
    EXPECT_EQ(stored(), "10,11");
    // A new id costs one write, which shows that the counter moves and that the equality above
    // means something.
    storage()->addAlreadyRead("12");
    EXPECT_EQ(vantor::KeyValueStore::instance().writeCount(), writes + 1);
}

TEST_F(AlreadyReadThreadStorageTest, ARestartAnswersFromTheStoredText) {
    storage()->addAlreadyRead("101");
    storage()->addAlreadyRead("230");
    restart();
    EXPECT_TRUE(storage()->isAlreadyRead("101"));
    EXPECT_TRUE(storage()->isAlreadyRead("230"));
    EXPECT_FALSE(storage()->isAlreadyRead("102"));
    EXPECT_EQ(storage()->getAlreadyReadWriteThreadIds(), (std::vector<std::string>{"101", "230"}));

    // Nothing stored, or an empty text: nothing read.
    storage()->test_deleteAlreadyReadWriteThreadIdsTest();
    restart();
    EXPECT_TRUE(storage()->getAlreadyReadWriteThreadIds().empty());
    SaveData::saveString(AlreadyReadThreadStorage::kSaveKey, "");
    restart();
    EXPECT_TRUE(storage()->getAlreadyReadWriteThreadIds().empty());
}

TEST_F(AlreadyReadThreadStorageTest, IdsCompareAsText) {
    storage()->addAlreadyRead("12");
    EXPECT_TRUE(storage()->isAlreadyRead("12"));
    EXPECT_FALSE(storage()->isAlreadyRead("012"));
    // Since "012" differs from "12" as text, it is appended as a new id instead of being dropped
    // as a repeat.
    storage()->addAlreadyRead("012");
    EXPECT_EQ(stored(), "12,012");
}

TEST_F(AlreadyReadThreadStorageTest, ALongerStoredListKeepsItsLength) {
    // The text goes into the store past the storage object, so the restart is what brings it into
    // the list.
    SaveData::saveString(AlreadyReadThreadStorage::kSaveKey, implode_vector(ids(1, 600), ","));
    restart();
    EXPECT_EQ(storage()->getAlreadyReadWriteThreadIds().size(), 600u);
    // Each add takes one id from the front and puts one at the back: 1 to 600 becomes 2 to 601,
    // then 3 to 602. The length stays 600 and is not cut to 500.
    storage()->addAlreadyRead("601");
    storage()->addAlreadyRead("602");
    EXPECT_EQ(storage()->getAlreadyReadWriteThreadIds(), ids(3, 602));
    EXPECT_EQ(stored(), implode_vector(ids(3, 602), ","));
}

} // namespace
