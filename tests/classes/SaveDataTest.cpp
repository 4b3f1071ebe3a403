/*
 * Tests SaveData as typed loads and saves over KeyValueStore, with one key treated apart: the
 * value under "password" is stored in a protected form that begins with kProtectedPrefix and needs
 * a separate key file to be read. The tests save through SaveData, then look at the store or its
 * bytes on disk, and call reopen() so that a check sees what was written and not what is still in
 * memory. When the protected form cannot be read back, the load gives an empty string and one log
 * line.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ClassesTestSupport.h"
#include "Tools/SaveData.h"

using classestest::GameTest;
using vantor::KeyValueStore;
using vantor::LogCapture;
using vantor::LogSink;

namespace {

class SaveDataTest : public GameTest {
public:
    KeyValueStore& kv() { return KeyValueStore::instance(); }
    std::string keyFile() { return writable() + SaveData::kKeyFileName; }
    /// Everything the store keeps on disk, journal files included.
    std::string storeBytes() {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(root)) {
            if (entry.path().filename().string().rfind(KeyValueStore::kFileName, 0) == 0) all += slurp(entry.path());
        }
        return all;
    }
};

TEST_F(SaveDataTest, EveryTypeSavesFlushesAndSurvivesAReopen) {
    struct Setting {
        const char* key;
        std::function<void()> save;
        std::function<void()> expectSaved;
        std::function<void()> expectDefault;
    };
    // The saved values all differ from the defaults, so a load that finds nothing cannot pass as a
    // saved one.
    const std::vector<Setting> settings = {
        {"town_id", [] { SaveData::saveInt("town_id", -42); }, [] { EXPECT_EQ(SaveData::loadInt("town_id"), -42); },
         [] { EXPECT_EQ(SaveData::loadInt("town_id"), 0); }},
        {"bgm_volume", [] { SaveData::saveFloat("bgm_volume", 0.25f); },
         [] { EXPECT_FLOAT_EQ(SaveData::loadFloat("bgm_volume"), 0.25f); },
         [] { EXPECT_EQ(SaveData::loadFloat("bgm_volume"), 0.0f); }},
        {"user_name", [] { SaveData::saveString("user_name", "たろう"); },
         [] { EXPECT_EQ(SaveData::loadString("user_name"), "たろう"); },
         [] { EXPECT_EQ(SaveData::loadString("user_name"), ""); }},
        {"background_flg", [] { SaveData::saveBool("background_flg", true); },
         [] { EXPECT_TRUE(SaveData::loadBool("background_flg")); },
         [] { EXPECT_FALSE(SaveData::loadBool("background_flg")); }},
        {"password", [] { SaveData::saveString("password", "pw-1"); },
         [] { EXPECT_EQ(SaveData::loadString("password"), "pw-1"); },
         [] { EXPECT_EQ(SaveData::loadString("password"), ""); }},
    };
    for (const auto& s : settings) {
        SCOPED_TRACE(s.key);
        s.expectDefault();
        const auto flushes = kv().flushCount();
        s.save();
        // Each save flushes once by itself, so callers need no flush of their own.
        EXPECT_EQ(kv().flushCount(), flushes + 1);
        kv().reopen();
        s.expectSaved();

        // A delete brings no flush of its own, yet the value must be gone after the reopen.
        const auto flushesBeforeDelete = kv().flushCount();
        SaveData::deleteValueForKey(s.key);
        EXPECT_EQ(kv().flushCount(), flushesBeforeDelete);
        kv().reopen();
        s.expectDefault();
    }
}

TEST_F(SaveDataTest, PasswordIsNeverOnDiskInClearText) {
    const std::string secret = "correct-horse-battery";
    SaveData::saveString("password", secret);
    kv().reopen();

    const std::string stored = kv().getString("password");
    EXPECT_EQ(stored.rfind(SaveData::kProtectedPrefix, 0), 0u);
    EXPECT_EQ(storeBytes().find(secret), std::string::npos);
    EXPECT_EQ(SaveData::loadString("password"), secret);

    // The key lives apart from the store, for the owner only.
    struct stat st {};
    ASSERT_EQ(::stat(keyFile().c_str(), &st), 0);
    // The mask removes the file type bits and leaves the permissions: read and write for the
    // owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    // Saving the same value twice gives two different protected forms (fresh nonce).
    SaveData::saveString("password", secret);
    EXPECT_NE(kv().getString("password"), stored);
    EXPECT_EQ(SaveData::loadString("password"), secret);
    // Other keys stay as they are.
    SaveData::saveString("user_master_id", "12345");
    EXPECT_EQ(kv().getString("user_master_id"), "12345");
}

TEST_F(SaveDataTest, AnEarlierClearPasswordIsReadAndProtectedAtTheNextSave) {
    kv().setString("password", "left-by-old-version");
    kv().reopen();
    EXPECT_EQ(SaveData::loadString("password"), "left-by-old-version");
    // Loading changes nothing in the store: a value without the prefix is returned as it stands,
    // and only a save gives it the protected form.
    EXPECT_EQ(kv().getString("password"), "left-by-old-version");

    SaveData::saveString("password", SaveData::loadString("password"));
    kv().reopen();
    EXPECT_EQ(kv().getString("password").rfind(SaveData::kProtectedPrefix, 0), 0u);
    // The store's files are searched whole, so a clear copy left in a journal would fail here too.
    EXPECT_EQ(storeBytes().find("left-by-old-version"), std::string::npos);
    EXPECT_EQ(SaveData::loadString("password"), "left-by-old-version");
}

TEST_F(SaveDataTest, AnUnreadableProtectedValueLoadsEmptyWithOneLineThatShowsNoValue) {
    struct Damage {
        const char* what;
        std::function<void(SaveDataTest&)> apply;
    };
    // The damages differ in kind: no key, 16 bytes instead of 32, a key of the right length that
    // did not make the value, an altered value, characters outside Base64, and "AAAA", which
    // decodes to only three bytes.
    const std::vector<Damage> damages = {
        {"key file missing", [](SaveDataTest& t) { std::filesystem::remove(t.keyFile()); }},
        {"key file cut short", [](SaveDataTest& t) { writeFile(t.keyFile(), std::string(16, 'k')); }},
        {"another key", [](SaveDataTest& t) { writeFile(t.keyFile(), std::string(32, 'k')); }},
        {"value altered",
         [](SaveDataTest& t) {
             std::string v = t.kv().getString("password");
             // The third character from the end lies before the padding, which is at most two "="
             // in Base64. Writing B where A stands, and A otherwise, makes certain that the value
             // really changes.
             v[v.size() - 3] = v[v.size() - 3] == 'A' ? 'B' : 'A';
             t.kv().setString("password", v);
         }},
        {"value not Base64", [](SaveDataTest& t) { t.kv().setString("password", std::string(SaveData::kProtectedPrefix) + "%%%"); }},
        {"value too short", [](SaveDataTest& t) { t.kv().setString("password", std::string(SaveData::kProtectedPrefix) + "AAAA"); }},
    };
    for (const auto& d : damages) {
        SCOPED_TRACE(d.what);
        // Each round starts with a good save, whatever the round before left behind, and only then
        // is damaged.
        SaveData::saveString("password", "the-secret");
        d.apply(*this);
        LogCapture capture;
        EXPECT_EQ(SaveData::loadString("password"), "");
        const auto lines = capture.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].sink, LogSink::Engine);
        EXPECT_NE(lines[0].text.find("password"), std::string::npos);
        EXPECT_EQ(lines[0].text.find("the-secret"), std::string::npos);
        EXPECT_EQ(lines[0].text.find(SaveData::kProtectedPrefix), std::string::npos);

        // The next save works again (a damaged key is replaced).
        SaveData::saveString("password", "the-next");
        EXPECT_EQ(SaveData::loadString("password"), "the-next");
    }
}

} // namespace
