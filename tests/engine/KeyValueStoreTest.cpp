/*
 * Checks that typed values written to an SQLite-backed store come back after a reopen, from a
 * second object and after the writer is killed, and that a damaged file is replaced by a fresh
 * store. The fixture gives a test its own temporary folder, and one list of setters and checkers
 * serves both the reopen and the crash test. A LogCapture has to exist before the store is opened
 * or used, since that is when the messages appear. The process-wide store and FileUtils outlive a
 * test, so the test that uses them resets the path before and after.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/KeyValueStore.h"

using namespace vantor;
namespace fs = std::filesystem;

namespace {

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-kvstore-XXXXXX";
        // mkdtemp overwrites the six X's in place, so pattern must be a writable array. A failure
        // here is fatal, and the test body is then not run.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        path = root + "/" + KeyValueStore::kFileName;
    }
    void TearDown() override {
        // With an error_code, a failed removal is not thrown, so it does not fail the test.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string slurp(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string root;
    std::string path;
};

// One stored value: how to set it and how to check it with a fresh read.
struct Value {
    std::string key;
    std::function<void(KeyValueStore&)> set;
    std::function<void(KeyValueStore&)> check;
};

std::vector<Value> everyType() {
    // The lambdas capture by copy, because the Value outlives this helper and its arguments. The
    // default 77 is not among the stored ints, so a lost value fails the check even where 0 was
    // stored.
    auto intValue = [](std::string key, int v) {
        return Value{key, [=](KeyValueStore& s) { s.setInt(key, v); },
                     [=](KeyValueStore& s) { EXPECT_EQ(s.getInt(key, 77), v) << key; }};
    };
    // Compared exactly, without a tolerance: -0.1f must come back as the same float.
    auto floatValue = [](std::string key, float v) {
        return Value{key, [=](KeyValueStore& s) { s.setFloat(key, v); },
                     [=](KeyValueStore& s) { EXPECT_EQ(s.getFloat(key, 77.0f), v) << key; }};
    };
    auto stringValue = [](std::string key, std::string v) {
        return Value{key, [=](KeyValueStore& s) { s.setString(key, v); },
                     [=](KeyValueStore& s) { EXPECT_EQ(s.getString(key, "default"), v) << key; }};
    };
    // With two possible values the default has to be the opposite one: a lost true would read as
    // false.
    auto boolValue = [](std::string key, bool v) {
        return Value{key, [=](KeyValueStore& s) { s.setBool(key, v); },
                     [=](KeyValueStore& s) { EXPECT_EQ(s.getBool(key, !v), v) << key; }};
    };
    // Keys differ from one another, so no row replaces an earlier one. The rows with quotes and
    // semicolons require key and value to be stored as data, not pasted into SQL text, and the row
    // with a zero byte must keep its length of 3.
    return {
        intValue("town_id", 12),
        intValue("channel_no", 0),
        intValue("negative", -5),
        intValue("max", INT_MAX),
        intValue("min", INT_MIN),
        floatValue("bgm_volume", 0.25f),
        floatValue("keyboard_height", 831.5f),
        floatValue("tiny", 1.17549435e-38f),
        floatValue("negative_float", -0.1f),
        stringValue("user_master_id", "10001"),
        stringValue("town_name", "\xE3\x81\xBF\xE3\x81\xAA\xE3\x81\xA8"),
        stringValue("empty", ""),
        stringValue("with_nul", std::string("a\0b", 3)),
        stringValue("ng_word_list", R"({"0": {"text": "x"}})"),
        stringValue("'; DROP TABLE entries; --", "'); DELETE FROM entries; --"),
        stringValue("", "empty key"),
        boolValue("background_flg", true),
        boolValue("initial_download_complete_flg", false),
    };
}

} // namespace

TEST_F(KeyValueStoreTest, EveryTypeSurvivesReopenAndANewProcessObject) {
    const std::vector<Value> values = everyType();
    {
        KeyValueStore store(path);
        for (const Value& v : values) v.set(store);
        store.flush();
        // Values are read from the object that wrote them, then after a reopen, then from next,
        // which opens once this scope has destroyed store.
        for (const Value& v : values) v.check(store);
        store.reopen();
        for (const Value& v : values) v.check(store);
        EXPECT_EQ(store.filePath(), path);
        EXPECT_FALSE(store.inMemory());
    }
    // The next run of the app.
    KeyValueStore next(path);
    for (const Value& v : values) v.check(next);
    // A NaN keeps being a NaN.
    next.setFloat("nan", NAN);
    next.reopen();
    // NaN is unequal to itself, so it cannot use the equality check in everyType. The default 1.0f
    // tells a lost value apart.
    EXPECT_TRUE(std::isnan(next.getFloat("nan", 1.0f)));
}

// The rule: a read of a key stored with another type, like a read of a missing key, gives
// the caller's default.
TEST_F(KeyValueStoreTest, MissingKeysAndTypeMismatchesGiveTheDefaultTable) {
    KeyValueStore store(path);
    store.setInt("i", 1);
    store.setFloat("f", 1.5f);
    // Text that could pass for a number, so getting -4 from getInt shows that nothing is
    // converted.
    store.setString("s", "1");
    store.setBool("b", true);

    struct Read {
        const char* name;
        std::function<bool()> matches;
    };
    const std::vector<Read> reads = {
        {"missing int, implicit default", [&] { return store.getInt("missing") == 0; }},
        {"missing float, implicit default", [&] { return store.getFloat("missing") == 0.0f; }},
        {"missing string, implicit default", [&] { return store.getString("missing") == ""; }},
        {"missing bool, implicit default", [&] { return store.getBool("missing") == false; }},
        {"missing int, caller default", [&] { return store.getInt("missing", 9) == 9; }},
        {"missing string, caller default", [&] { return store.getString("missing", "d") == "d"; }},
        {"int read as float", [&] { return store.getFloat("i", -2.0f) == -2.0f; }},
        {"int read as string", [&] { return store.getString("i", "d") == "d"; }},
        {"int read as bool", [&] { return store.getBool("i", false) == false; }},
        {"float read as int", [&] { return store.getInt("f", -3) == -3; }},
        {"string read as int", [&] { return store.getInt("s", -4) == -4; }},
        {"string read as bool", [&] { return store.getBool("s", false) == false; }},
        {"bool read as int", [&] { return store.getInt("b", -5) == -5; }},
        {"bool read as string", [&] { return store.getString("b") == ""; }},
        {"right type still reads", [&] { return store.getInt("i") == 1 && store.getBool("b") && store.getString("s") == "1"; }},
    };
    for (const Read& r : reads) EXPECT_TRUE(r.matches()) << r.name;

    // Setting a key with another type replaces it, type and all.
    store.setString("i", "now text");
    EXPECT_EQ(store.getInt("i", -1), -1);
    EXPECT_EQ(store.getString("i"), "now text");
}

TEST_F(KeyValueStoreTest, DeleteAndTheWriteAndFlushCounters) {
    KeyValueStore store(path);
    EXPECT_EQ(store.writeCount(), 0u);
    store.setString("already_read_write_thread_ids", "1,2");
    store.setInt("readed_no_5", 40);
    EXPECT_EQ(store.writeCount(), 2u);
    store.getString("already_read_write_thread_ids");
    EXPECT_EQ(store.writeCount(), 2u);  // reads are not writes
    store.flush();
    store.flush();
    // Calls are counted, not work done: the second flush counts though nothing was written since
    // the first.
    EXPECT_EQ(store.flushCount(), 2u);

    store.deleteKey("readed_no_5");
    // A delete counts as a write, taking the count from 2 to 3.
    EXPECT_EQ(store.writeCount(), 3u);
    EXPECT_EQ(store.getInt("readed_no_5", -1), -1);
    store.deleteKey("never_set");  // harmless
    store.reopen();
    // Asked again after the reopen, so the delete must have reached the stored data and not just
    // the open object.
    EXPECT_EQ(store.getInt("readed_no_5", -1), -1);
    EXPECT_EQ(store.getString("already_read_write_thread_ids"), "1,2");
}

// The app killed outright: no destructor, no close. Everything flushed is there afterwards.
TEST_F(KeyValueStoreTest, FlushedValuesSurviveACrash) {
    const std::vector<Value> values = everyType();
    // Forked before the parent opens a store, since an SQLite connection must not be carried
    // across a fork.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* store = new KeyValueStore(path);  // never deleted: the process dies with it open
        // The row for the same key overwrites this, so the check afterwards expects 12 and not 1.
        store->setInt("town_id", 1);
        for (const Value& v : values) {
            v.set(*store);
            store->flush();
        }
        // SIGKILL cannot be caught, so no destructor or exit handler runs.
        std::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    // The child must be gone before the parent opens the store, or two processes would have it
    // open at once.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Tells the intended kill from a crash in the child, which would also end it by a signal.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    LogCapture capture;
    KeyValueStore store(path);
    for (const Value& v : values) v.check(store);
    EXPECT_FALSE(capture.contains("corrupt")) << "a killed writer must not damage the store";
}

TEST_F(KeyValueStoreTest, CorruptOrUnreadableStoreIsLoggedMovedAsideAndReplacedTable) {
    struct Damage {
        const char* name;
        std::function<void(const std::string& file)> apply;
    };
    const std::vector<Damage> damages = {
        {"garbage over the whole file",
         [](const std::string& file) {
             std::string garbage;
             // A fixed formula gives the same bytes on each run: 7, 138, 13 and so on.
             for (int i = 0; i < 8192; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) & 0xff));
             std::ofstream(file, std::ios::binary | std::ios::trunc) << garbage;
         }},
        {"valid header, garbage pages",
         [](const std::string& file) {
             std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
             // SQLite's header takes the first 100 bytes and is left intact, which needs the file
             // opened without trunc. Bytes 100 to 3999 are overwritten, so a look at the header
             // alone would not find the damage.
             f.seekp(100);
             std::string garbage(3900, '\xA5');
             f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
         }},
        {"truncated to a few bytes",
         [](const std::string& file) { fs::resize_file(file, 37); }},
        {"a folder where the file should be",
         [](const std::string& file) {
             fs::remove(file);
             // The inner folder makes this one non-empty, so a plain fs::remove could not clear it
             // out of the way.
             fs::create_directories(file + "/inside");
         }},
        {"a table of another shape",
         [](const std::string& file) {
             fs::remove(file);
             // An SQLite file the store did not write: same table name, other columns.
             KeyValueStore scratch(file + ".other");
             scratch.setInt("x", 1);
             // scratch is still open when its file is read below, so the reopen comes first to
             // have the table in that file.
             scratch.reopen();
             std::string bytes;
             {
                 std::ifstream in(file + ".other", std::ios::binary);
                 bytes.assign(std::istreambuf_iterator<char>(in), {});
             }
             fs::remove(file + ".other");
             // Rename the column in place: "type" becomes "kind" in the stored schema text.
             size_t at = bytes.find(" type INTEGER");
             // Stops here if the schema is worded otherwise, so an unchanged file cannot pass as a
             // damaged one.
             ASSERT_NE(at, std::string::npos);
             // Both texts are 13 characters long, so nothing after them shifts and the file keeps
             // its structure, with just the column name wrong.
             bytes.replace(at, 13, " kind INTEGER");
             std::ofstream(file, std::ios::binary) << bytes;
         }},
    };
    for (size_t i = 0; i < damages.size(); ++i) {
        const Damage& d = damages[i];
        SCOPED_TRACE(d.name);
        {
            KeyValueStore store(path);
            store.setString("user_master_id", "10001");
            store.flush();
        }
        d.apply(path);
        // Read before the new store takes over, because the file is then moved. For the folder row
        // this stays empty and the byte comparison below is skipped.
        std::string damagedBytes = fs::is_regular_file(path) ? slurp(path) : std::string();

        LogCapture capture;
        KeyValueStore store(path);
        EXPECT_EQ(store.getString("user_master_id", "gone"), "gone");  // a new, empty store
        std::vector<std::string> lines = capture.texts(LogSink::Engine);
        // Fatal, as lines[0] is read next. One damaged store must give exactly one message.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("KeyValueStore: the store " + path + " is unreadable or corrupt"), std::string::npos)
            << lines[0];
        // Every damaged store so far sits beside the new one, the first under ".corrupt".
        std::string aside = path + ".corrupt" + (i == 0 ? std::string() : "." + std::to_string(i + 1));
        // The suffix follows the number of stores already moved: i = 0 gives .corrupt, i = 1 gives
        // .corrupt.2 and i = 4 gives .corrupt.5.
        EXPECT_NE(lines[0].find("moved it to " + aside + " and started a new store"), std::string::npos) << lines[0];
        EXPECT_TRUE(fs::exists(aside));
        if (!damagedBytes.empty()) {
            EXPECT_EQ(slurp(aside), damagedBytes);
        }
        // The new store works and keeps what it is given.
        store.setInt("town_id", 3);
        store.reopen();
        EXPECT_EQ(store.getInt("town_id"), 3);
        EXPECT_FALSE(store.inMemory());
        // Clears the path for the next row but leaves the moved files, on which the numbering
        // depends.
        fs::remove(path);
    }
}

TEST_F(KeyValueStoreTest, ProcessWideStoreLivesInTheWritablePath) {
    FileUtils::instance().reset();
    KeyValueStore& store = KeyValueStore::instance();
    store.reopen();
    {
        // Before the host sets a writable path nothing is lost for the run, and it says so.
        LogCapture capture;
        store.setInt("town_id", 4);
        EXPECT_TRUE(store.inMemory());
        EXPECT_EQ(store.getInt("town_id"), 4);
        EXPECT_TRUE(capture.contains("no writable path is set"));
    }
    FileUtils::instance().setWritablePath(root + "/w");
    store.reopen();
    store.setString("town_name", "x");
    // The file name is spelled out rather than taken from kFileName, so a change to that constant,
    // which would leave existing stores unfound, fails here.
    EXPECT_EQ(store.filePath(), root + "/w/KeyValueStore.sqlite");
    EXPECT_TRUE(fs::is_regular_file(root + "/w/KeyValueStore.sqlite"));
    store.reopen();
    EXPECT_EQ(store.getString("town_name"), "x");
    EXPECT_EQ(store.getInt("town_id", -1), -1);  // the in-memory value stayed in memory
    // The shared store outlives this test while TearDown deletes the folder, so it is reopened and
    // the path reset before that.
    store.reopen();
    FileUtils::instance().reset();
}

// Damage that appears while the store is open is caught at the next use the same way, and
// the write that found it still lands in the new store.
TEST_F(KeyValueStoreTest, StoreDamagedWhileOpenIsReplacedAtTheNextUse) {
    KeyValueStore store(path);
    store.setString("user_master_id", "10001");
    // Rewrites the very file the store has open, with no reopen in between, so the next call is
    // the first to meet the damage.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, 'Z');

    LogCapture capture;
    store.setInt("town_id", 8);
    EXPECT_TRUE(capture.contains("is unreadable or corrupt"));
    EXPECT_TRUE(capture.contains("moved it to " + path + ".corrupt and started a new store"));
    EXPECT_EQ(slurp(path + ".corrupt"), std::string(8192, 'Z'));
    store.reopen();
    // Read after a reopen, so the 8 must have been written to the new file and not just held in
    // memory.
    EXPECT_EQ(store.getInt("town_id"), 8);
    EXPECT_EQ(store.getString("user_master_id", "gone"), "gone");
}
