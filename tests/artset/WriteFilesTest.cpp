// How the generator writes a set: unchanged files are left alone, a file the set no
// longer has is removed from a folder the generator made, and a folder it did not make
// loses nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ArtSet.h"

namespace fs = std::filesystem;

namespace {

// Maps each relative path to a function that returns the file's bytes. The text is captured by
// value, so the second function stays usable after this call returns. Only b/two.txt depends on
// the argument.
artset::Files twoFiles(const std::string& second) {
    artset::Files f;
    f["a/one.txt"] = [] { return std::vector<uint8_t>{'1'}; };
    f["b/two.txt"] = [second] { return std::vector<uint8_t>(second.begin(), second.end()); };
    return f;
}

class WriteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array,
        // not a pointer to a literal.
        char pattern[] = "/tmp/qm-artset-write-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string root;
};

TEST_F(WriteFiles, RewritesOnlyWhatChangedAndSweepsItsOwnFolder) {
    const std::string dir = root + "/set";
    artset::WriteCount first = artset::writeFiles(dir, twoFiles("2"));
    EXPECT_EQ(first.total, 2);
    EXPECT_EQ(first.written, 2);
    EXPECT_EQ(first.failed, 0);

    // Added after the first run has made the folder, so the second run must remove it even though
    // it writes nothing.
    std::ofstream(dir + "/a/stale.txt") << "from an earlier set";
    artset::WriteCount again = artset::writeFiles(dir, twoFiles("2"));
    EXPECT_EQ(again.written, 0);
    EXPECT_FALSE(fs::exists(dir + "/a/stale.txt"));

    // Going from "2" to "22" alters one of the two files, hence a count of 1.
    artset::WriteCount changed = artset::writeFiles(dir, twoFiles("22"));
    EXPECT_EQ(changed.written, 1);
    std::ifstream in(dir + "/b/two.txt");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "22");
}

TEST_F(WriteFiles, AFolderItDidNotMakeLosesNothing) {
    // The folder and its note exist before the first write, which is what marks it as not the
    // generator's own.
    const std::string dir = root + "/someone-elses";
    fs::create_directories(dir);
    std::ofstream(dir + "/notes.txt") << "keep me";
    artset::WriteCount c = artset::writeFiles(dir, twoFiles("2"));
    EXPECT_EQ(c.written, 2);
    EXPECT_TRUE(fs::exists(dir + "/notes.txt"));
    EXPECT_TRUE(fs::exists(dir + "/a/one.txt"));
}

}  // namespace
