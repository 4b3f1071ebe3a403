#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/FileUtils.h"

using namespace vantor;
namespace fs = std::filesystem;

namespace {

// A temporary tree per test: root/w is the writable path, root/assets the shipped assets,
// root/outside a folder that no removal may reach.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-fileutils-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root = pattern;
        files().reset();
        files().setWritablePath(root + "/w");
    }
    void TearDown() override {
        files().reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static FileUtils& files() { return FileUtils::instance(); }
    void put(const std::string& relative, const std::string& content) {
        fs::path p = fs::path(root) / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string root;
};

} // namespace

TEST_F(FileUtilsTest, WritablePathEndsInSlashAndExists) {
    EXPECT_EQ(files().getWritablePath(), root + "/w/");
    EXPECT_TRUE(fs::is_directory(root + "/w"));
    files().setWritablePath(root + "/nested/deeper/");
    EXPECT_EQ(files().getWritablePath(), root + "/nested/deeper/");
    EXPECT_TRUE(fs::is_directory(root + "/nested/deeper"));
    files().reset();
    EXPECT_EQ(files().getWritablePath(), "");
    EXPECT_TRUE(files().getSearchPaths().empty());
}

// The search order the game depends on: the download folder it prepends beats the shipped
// assets, and the writable path is looked at last.
TEST_F(FileUtilsTest, SearchPathOrderPrependAndResolutionTable) {
    const std::string assets = root + "/assets/";
    const std::string downloads = root + "/w/Resources/";
    put("assets/init/popup_620_300.png", "asset");
    put("assets/both.txt", "asset");
    put("assets/init/folder/inner.txt", "x");
    put("w/Resources/both.txt", "download");
    put("w/Resources/download/Avatar/forward_1.png", "download");
    put("w/only-writable.txt", "writable");
    put("w/both.txt", "writable");
    put("abs.txt", "absolute");

    files().setSearchPaths({root + "/assets"});
    EXPECT_EQ(files().getSearchPaths(), std::vector<std::string>{assets});
    EXPECT_EQ(files().fullPathForFilename("both.txt"), assets + "both.txt");

    files().prependSearchPath(downloads);
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{downloads, assets}));

    struct Case {
        std::string name;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"init/popup_620_300.png", assets + "init/popup_620_300.png"},
        {"both.txt", downloads + "both.txt"},
        {"download/Avatar/forward_1.png", downloads + "download/Avatar/forward_1.png"},
        {"only-writable.txt", root + "/w/only-writable.txt"},
        {root + "/abs.txt", root + "/abs.txt"},
        {root + "/not-there.txt", root + "/not-there.txt"},  // absolute names are left as they are
        {"missing.png", ""},
        {"init/folder", ""},  // a folder is no file
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(files().fullPathForFilename(c.name), c.expected);
        bool ok = false;
        std::string content = files().readString(c.name, &ok);
        EXPECT_EQ(ok, fs::is_regular_file(c.expected));
        EXPECT_EQ(files().isFileExist(c.name), fs::is_regular_file(c.expected));
        if (ok) {
            EXPECT_EQ(content, slurp(c.expected));
        }
    }

    // Folders resolve through the same order.
    EXPECT_TRUE(files().isDirectoryExist("init/folder"));
    EXPECT_TRUE(files().isDirectoryExist("download/Avatar"));
    EXPECT_TRUE(files().isDirectoryExist(root + "/assets"));
    EXPECT_FALSE(files().isDirectoryExist("both.txt"));
    EXPECT_FALSE(files().isDirectoryExist("nowhere"));

    // Prepending is not de-duplicated, and appending puts a path last.
    files().prependSearchPath(downloads);
    files().addSearchPath(root + "/extra");
    EXPECT_EQ(files().getSearchPaths(),
              (std::vector<std::string>{downloads, downloads, assets, root + "/extra/"}));
}

TEST_F(FileUtilsTest, ReadWriteRoundTripIncludingBinary) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += bytes;  // NULs and high bytes in the middle, not only at the ends

    // A relative write lands under the writable path; reads find it there.
    ASSERT_TRUE(files().writeBytes(bytes.data(), bytes.size(), "blob.bin"));
    EXPECT_EQ(slurp(root + "/w/blob.bin"), bytes);

    bool ok = false;
    std::vector<unsigned char> read = files().readBytes("blob.bin", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    EXPECT_EQ(files().readString(root + "/w/blob.bin"), bytes);

    size_t size = 1234;
    unsigned char* buffer = files().readFileData("blob.bin", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), bytes);
    std::free(buffer);

    // Writing again truncates.
    ASSERT_TRUE(files().writeString("short", root + "/w/blob.bin"));
    EXPECT_EQ(files().readString("blob.bin"), "short");

    // Empty file: ok, empty, and a buffer that is not null.
    ASSERT_TRUE(files().writeString("", "empty.txt"));
    EXPECT_EQ(files().readString("empty.txt", &ok), "");
    EXPECT_TRUE(ok);
    buffer = files().readFileData("empty.txt", &size);
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u);
    std::free(buffer);

    // Missing file: empty data, not ok, a null buffer.
    EXPECT_EQ(files().readString("absent.txt", &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_TRUE(files().readBytes(root + "/absent.bin", &ok).empty());
    EXPECT_FALSE(ok);
    size = 99;
    EXPECT_EQ(files().readFileData("absent.bin", &size), nullptr);
    EXPECT_EQ(size, 0u);

    // A folder is not readable as a file, and a write into a missing folder fails.
    EXPECT_TRUE(files().readBytes(root + "/w", &ok).empty());
    EXPECT_FALSE(ok);
    EXPECT_FALSE(files().writeString("x", "no/such/folder/file.txt"));
}

TEST_F(FileUtilsTest, CreateDirectoryWithParentsAndRemoveFile) {
    const std::string cache = root + "/w/Resources/Mesh2D/1/10001/forward1.512";
    EXPECT_TRUE(files().createDirectory(cache));
    EXPECT_TRUE(fs::is_directory(cache));
    EXPECT_TRUE(files().createDirectory(cache + "/"));  // already there: harmless
    EXPECT_TRUE(files().createDirectory("relative/made"));
    EXPECT_TRUE(fs::is_directory(root + "/w/relative/made"));
    put("w/plain.txt", "x");
    EXPECT_FALSE(files().createDirectory(root + "/w/plain.txt"));
    EXPECT_FALSE(files().createDirectory(root + "/w/plain.txt/below"));

    EXPECT_TRUE(files().removeFile("plain.txt"));
    EXPECT_FALSE(fs::exists(root + "/w/plain.txt"));
    EXPECT_FALSE(files().removeFile("plain.txt"));
    EXPECT_FALSE(files().removeFile(cache));  // a folder is not a file
    EXPECT_TRUE(fs::is_directory(cache));

    // A link is removed, its target stays.
    put("outside/keep.txt", "keep");
    fs::create_symlink(root + "/outside/keep.txt", root + "/w/link.txt");
    EXPECT_TRUE(files().removeFile("link.txt"));
    EXPECT_FALSE(fs::is_symlink(root + "/w/link.txt"));
    EXPECT_EQ(slurp(root + "/outside/keep.txt"), "keep");
}

TEST_F(FileUtilsTest, RemoveDirectoryNeverFollowsLinksOutOfTheTree) {
    put("outside/folder/precious.txt", "precious");
    put("outside/file.txt", "file");
    put("w/cache/a/b/c.png", "c");
    put("w/cache/a/d.txt", "d");
    put("w/cache/top.txt", "top");
    fs::create_directories(root + "/w/cache/empty");
    fs::create_directory_symlink(root + "/outside/folder", root + "/w/cache/a/to-folder");
    fs::create_symlink(root + "/outside/file.txt", root + "/w/cache/to-file");
    fs::create_symlink(root + "/nowhere", root + "/w/cache/dangling");

    // The trailing "/" is how the game names the folder.
    EXPECT_TRUE(files().removeDirectory(root + "/w/cache/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/w/cache")));
    EXPECT_EQ(slurp(root + "/outside/folder/precious.txt"), "precious");
    EXPECT_EQ(slurp(root + "/outside/file.txt"), "file");

    // A link to a folder given as the folder itself: nothing is touched.
    fs::create_directory_symlink(root + "/outside/folder", root + "/w/alias");
    EXPECT_FALSE(files().removeDirectory(root + "/w/alias/"));
    EXPECT_TRUE(fs::is_symlink(root + "/w/alias"));
    EXPECT_EQ(slurp(root + "/outside/folder/precious.txt"), "precious");

    // Not a folder, or not there: false, nothing changes.
    put("w/file.txt", "f");
    EXPECT_FALSE(files().removeDirectory("file.txt"));
    EXPECT_TRUE(fs::exists(root + "/w/file.txt"));
    EXPECT_FALSE(files().removeDirectory("missing"));

    // Relative paths are taken under the writable path.
    put("w/rel/x.txt", "x");
    EXPECT_TRUE(files().removeDirectory("rel"));
    EXPECT_FALSE(fs::exists(root + "/w/rel"));
}
