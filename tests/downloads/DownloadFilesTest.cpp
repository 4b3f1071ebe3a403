// The resource list, its stored copy and the two download workers.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "DownloadsTestSupport.h"
#include "RawFileServer.h"
#include "base/Log.h"
#include "net/DownloadScene.h"

namespace downloadstest {
namespace {

namespace fs = std::filesystem;

// Every file name in folder (not recursive).
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the check worker on the calling thread, so its totals are final on return. The same
// counters can then go on to downloadFilesThread.
DownloadCountersPtr runCheck() {
    auto counters = std::make_shared<DownloadCounters>();
    DownloadScene::checkLocalFilesThread(counters);
    return counters;
}

// Short limits so that a stalled reply gives up within about a second.
DownloadScene::FetchLimits quickLimits() {
    DownloadScene::FetchLimits limits;
    limits.connectTimeoutSeconds = 2;
    limits.lowSpeedBytesPerSecond = 1;
    limits.lowSpeedSeconds = 1;
    return limits;
}

using ListTest = DownloadsTest;

// The text splits at "@@" into parts: the first is the table and the last is the base URL. Within
// the table, "@" separates rows and "," separates cells, and the first row names the columns. Six
// "@" in a row therefore make two empty parts between table and base.
TEST_F(ListTest, PartsTableAndBaseUrl) {
    struct Case {
        const char* name;
        std::string text;
        int rows;
        std::string firstFilename, firstFolder, firstSize;
        std::string base;
    };
    // Cells are found by column name, not by position: the second case lists size before folder,
    // adds two columns of its own, and still yields "x/" and "10". The row count leaves out the
    // header.
    const Case cases[] = {
        {"four parts", "filename,folder,size@a.png,x/,10@b.png,,3@@@@@@http://h/files/", 2, "a.png", "x/", "10",
         "http://h/files/"},
        {"extra columns are ignored", "no,filename,size,folder,md5@1,a.png,10,x/,ff@@p1@@p2@@http://h/", 1, "a.png", "x/",
         "10", "http://h/"},
        {"two parts: the last is the base", "filename,folder,size@a.png,,3@@http://h/two/", 1, "a.png", "", "3",
         "http://h/two/"},
        {"one part: the table is its own base", "filename,folder,size@a.png,,3", 1, "a.png", "", "3",
         "filename,folder,size@a.png,,3"},
        {"header only", "filename,folder,size@@@@@@http://h/", 0, "", "", "", "http://h/"},
        {"an empty text", "", 0, "", "", "", ""},
        {"an empty base after the last @@", "filename,folder,size@a.png,,1@@@@@@", 1, "a.png", "", "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QelList table;
        // The old value must not survive: the cases that expect an empty base would otherwise pass
        // without the parser ever setting it.
        std::string base = "unchanged";
        DownloadScene::parseImageFileList(c.text, table, base);
        EXPECT_EQ(table.size(), c.rows);
        // In the two cases without rows, row 0 is past the end, and getValue must answer it with
        // an empty string.
        EXPECT_EQ(table.getValue(0, "filename"), c.firstFilename);
        EXPECT_EQ(table.getValue(0, "folder"), c.firstFolder);
        EXPECT_EQ(table.getValue(0, "size"), c.firstSize);
        EXPECT_EQ(base, c.base);
    }
}

TEST_F(ListTest, ReceivedListIsStoredExactlyAndReplacesTheLastOne) {
    QelConsoleUtil::setVisibleLog(true);
    vantor::LogCapture log;
    DownloadScene* scene = DownloadScene::create();
    ASSERT_NE(scene, nullptr);

    // An older list goes in first, so the exact comparison below shows that the second save
    // replaces the file and does not append to it.
    scene->saveImageFileList("filename,folder,size@old.png,,1@@@@@@http://h/");
    const std::string list = "filename,folder,size@a.png,x/,10@b.png,,3@@@@@@http://h/files/";
    scene->saveImageFileList(list);
    EXPECT_EQ(slurp(saveFolder() + "image_list.txt"), list);
    EXPECT_EQ(scene->getDownloadHost(), "http://h/files/");
    // The size in the log counts a.png and b.png but not the header row.
    EXPECT_TRUE(log.contains("image_list size=2"));
    EXPECT_TRUE(log.contains("download_host=http://h/files/"));
    EXPECT_TRUE(log.contains("image_list_filename=" + saveFolder() + "image_list.txt"));

    // Neither the requester's failure words nor the server's control replies are lists.
    for (const char* notAList : {"not connect", "response NG", "maintenance", "application_version_NG"}) {
        SCOPED_TRACE(notAList);
        // Each of these words must leave the file as the last real list wrote it, so every round
        // compares with the same text.
        scene->saveImageFileList(notAList);
        EXPECT_EQ(slurp(saveFolder() + "image_list.txt"), list);
    }
}

// Reading stops at the first white space, so " tail" and the second line are dropped and the base
// URL ends at its "/". A missing file reads as an empty string, the same as an empty list.
TEST_F(ListTest, StoredListIsReadBackAsOneToken) {
    storeList("filename,folder,size@a.png,,3@@@@@@http://h/ tail\nmore");
    EXPECT_EQ(DownloadScene::readStoredImageFileList(saveFolder()), "filename,folder,size@a.png,,3@@@@@@http://h/");
    fs::remove(saveFolder() + "image_list.txt");
    EXPECT_EQ(DownloadScene::readStoredImageFileList(saveFolder()), "");
}

TEST_F(ListTest, SaveFolderIsMadeWhenMissing) {
    ASSERT_FALSE(fs::exists(saveFolder()));
    // The first call makes the folder and the second finds it there. Both return the same path,
    // which ends in "/" so that names can be appended directly.
    EXPECT_EQ(DownloadScene::getDownloadSavePathAndMkdir(), saveFolder());
    EXPECT_TRUE(fs::is_directory(saveFolder()));
    EXPECT_EQ(DownloadScene::getDownloadSavePathAndMkdir(), saveFolder());
}

TEST_F(ListTest, FileSizeOfMissingAndPresentFiles) {
    writeFile(saveFolder() + "five.bin", "12345");
    writeFile(saveFolder() + "empty.bin", "");
    EXPECT_EQ(DownloadScene::getFileSize(saveFolder() + "five.bin"), 5);
    EXPECT_EQ(DownloadScene::getFileSize(saveFolder() + "empty.bin"), 0);
    // A missing file has size 0 just like an empty one, so the result cannot tell them apart. The
    // check worker's zero.png row depends on this: listed with 0 bytes and absent, it counts as
    // matching.
    EXPECT_EQ(DownloadScene::getFileSize(saveFolder() + "missing.bin"), 0);
}

// A folder outside the save folder, reached from inside it through "lnk" and "download/link".
std::string linkOutside(const std::string& root, const std::string& saveFolder) {
    const std::string outside = root + "/outside";
    fs::create_directories(outside);
    // This also makes the save folder itself, which must exist before either link can be placed in
    // it.
    fs::create_directories(saveFolder + "download");
    fs::create_directory_symlink(outside, saveFolder + "lnk");
    fs::create_directory_symlink(outside, saveFolder + "download/link");
    return outside;
}

// The two cells of a list row and the expected verdict. The cells are joined without adding a
// separator, so a folder needs its own closing "/".
struct RowCase {
    std::string folder, filename;
    bool accepted;
};

void expectRowVerdicts(const std::string& saveFolder, std::initializer_list<RowCase> cases) {
    for (const auto& c : cases) {
        // The bar marks where the folder ends and the file name begins, since different splits can
        // give the same joined path.
        SCOPED_TRACE(c.folder + "|" + c.filename);
        EXPECT_EQ(DownloadScene::isAcceptedRow(saveFolder, c.folder, c.filename), c.accepted);
    }
}

using PathRuleTest = DownloadsTest;

TEST_F(PathRuleTest, RowsThatWouldLeaveTheSaveFolderAreRefused) {
    // Single dots are fine in either cell, but ".." is refused even inside a name such as
    // "a..png". Also refused are a leading "/", a backslash, a colon, a zero byte, an empty file
    // name and a "/" within the file name. The strings with a zero byte give their length
    // explicitly, because a plain literal would end at that byte.
    expectRowVerdicts(saveFolder(), {
        {"download/Town/back/", "back1_0.png", true},
        {"", "other.zip", true},
        {"a.b/", "c.d.png", true},
        {"../", "a.png", false},
        {"download/../../", "a.png", false},
        {"", "../a.png", false},
        {"", "..", false},
        {"x/", "a..png", false},
        {"/etc/", "passwd", false},
        {"", "/abs.png", false},
        {"a\\b/", "c.png", false},
        {"", "c\\d.png", false},
        {std::string("a\0b/", 4), "c.png", false},
        {"", std::string("c\0.png", 6), false},
        {"C:/", "c.png", false},
        {"", "http:a.png", false},
        {"x/", "", false},
        {"download/", "sub/a.png", false},
        {"", "a.png/", false},
    });
}

TEST_F(PathRuleTest, RowsThroughALinkAreRefused) {
    const std::string outside = linkOutside(root, saveFolder());
    // The link's target is never created, so "download/file.png" dangles. It must be refused all
    // the same, although a test that follows links would report the file as missing.
    fs::create_symlink(outside + "/target.png", saveFolder() + "download/file.png");

    // The verdict is about the joined path, not each cell alone: "download/lin" with "k" gives
    // "download/link" and is refused, while the same folder with "ked.png" gives
    // "download/linked.png" and is accepted. Folders that do not exist yet are no reason to refuse
    // a row.
    expectRowVerdicts(saveFolder(), {
        {"download/link/", "a.png", false},
        {"download/link/deeper/", "a.png", false},
        {"download/", "file.png", false},
        {"", "lnk/evil.bin", false},
        // A folder cell without its closing "/" runs into the file name: "download/link/evil.png".
        {"download/lin", "k/evil.png", false},
        {"download/lin", "k", false},
        {"lnk", "/evil.png", false},
        {"download/", "other.png", true},
        {"download/new/deeper/", "a.png", true},
        {"download/lin", "ked.png", true},
    });
}

using CheckWorkerTest = DownloadsTest;

// The check compares sizes only and adds the whole listed size of each row that differs, not just
// the bytes that are lacking.
TEST_F(CheckWorkerTest, AddsUpTheRowsWhoseLocalSizeDiffers) {
    QelConsoleUtil::setVisibleLog(true);
    vantor::LogCapture log;
    writeFile(saveFolder() + "download/a/right.png", "1234");      // right size: not counted
    writeFile(saveFolder() + "download/a/wrong.png", "12");        // 2 of 7: counted
    writeFile(saveFolder() + "top.png", "xyz");                    // empty folder, right size
    writeFile(saveFolder() + "sameSize.png", "other");             // listed size, other bytes
    storeList(
        "filename,folder,size"
        "@right.png,download/a/,4"
        "@wrong.png,download/a/,7"
        "@missing.png,download/b/,11"
        "@zero.png,download/b/,0"
        "@top.png,,3"
        "@sameSize.png,,5"
        "@escape.png,../,100"
        "@@@@@@http://127.0.0.1:9/files/");

    auto counters = runCheck();
    // wrong.png adds 7 although 2 bytes are there, missing.png adds 11, and the refused escape.png
    // adds its 100. The refused row has to count here because the fetch worker also moves the
    // progress by its size. The other four rows match: for zero.png both sizes are 0.
    EXPECT_EQ(counters->totalBytes.load(), 7 + 11 + 100);
    EXPECT_EQ(counters->downloadedBytes.load(), 0);
    EXPECT_EQ(counters->checkState.load(), DownloadCounters::kChecked);
    EXPECT_TRUE(log.contains("####no_mach_filename:wrong.png local:2 sever:7"));
    EXPECT_TRUE(log.contains("####no_mach_filename:missing.png local:0 sever:11"));
    EXPECT_FALSE(log.contains("no_mach_filename:right.png"));
    EXPECT_FALSE(log.contains("no_mach_filename:zero.png"));
    EXPECT_TRUE(log.contains("####refused_row folder:../ filename:escape.png"));
    // The check reads only: nothing was made or fetched.
    EXPECT_FALSE(fs::exists(saveFolder() + "download/b"));
}

TEST_F(CheckWorkerTest, NothingToCompareGivesZeroTotals) {
    for (const char* list : {"filename,folder,size@@@@@@http://h/", ""}) {
        SCOPED_TRACE(list);
        // The empty string stands for "no stored list": the file left by the first round is
        // removed. Both rounds must still end in kChecked, with nothing to fetch.
        if (*list) {
            storeList(list);
        } else {
            fs::remove(saveFolder() + "image_list.txt");
        }
        auto counters = runCheck();
        EXPECT_EQ(counters->totalBytes.load(), 0);
        EXPECT_EQ(counters->checkState.load(), DownloadCounters::kChecked);
    }
}

// The worker shares ownership of the counters, so they stay valid after whoever started it has
// gone.
TEST_F(CheckWorkerTest, CountersOutliveEveryoneButTheWorker) {
    storeList("filename,folder,size@a.png,,3@@@@@@http://h/");
    auto counters = std::make_shared<DownloadCounters>();
    std::weak_ptr<DownloadCounters> watch = counters;
    // std::thread copies the pointer before its constructor returns, so the reset below cannot
    // pull the counters away from a worker that has not begun yet.
    std::thread(&DownloadScene::checkLocalFilesThread, counters).detach();
    counters.reset();  // the starter lets go at once, as a scene that leaves does
    // The weak pointer expires only when the last owner is gone, which here is the worker, so this
    // also waits for the detached thread to finish with them.
    EXPECT_TRUE(waitUntil([&] { return watch.expired(); }));
}

// Runs the fetch worker against a server in the test that can cut a reply short or stall it. A
// test sets routes with serve, then calls fetch with its rows. Tests that need their own counters
// or a look at the worker midway call the steps of fetch themselves.
class FetchWorkerTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        QelConsoleUtil::setVisibleLog(true);
    }
    // Each row in rows brings its own leading "@", so "@a.png,,3" follows the header directly. The
    // base ends in "/files/", the prefix that serve puts before its paths.
    std::string listFor(const std::string& rows) { return "filename,folder,size" + rows + "@@@@@@" + server.url("/files/"); }

    // The list must be stored before the check reads it, and the check must set totalBytes before
    // the fetch moves downloadedBytes. Both workers run on the calling thread, so files and
    // counters are settled on return.
    DownloadCountersPtr fetch(const std::string& rows) {
        storeList(listFor(rows));
        auto counters = runCheck();
        DownloadScene::downloadFilesThread(counters, quickLimits());
        return counters;
    }

    // Answers /files/<path> with body and the given status, sending only the first `sent` bytes of
    // it (all of them for -1) and then, with stall, holding the connection open without more.
    void serve(const std::string& path, const std::string& body, long sent = -1, bool stall = false, int status = 200) {
        RawFileServer::Route r;
        r.status = status;
        r.body = body;
        r.sentLength = sent;
        r.stall = stall;
        server.route("/files/" + path, r);
    }

    // Declared before the server and so destroyed after it, as members go in reverse order.
    vantor::LogCapture quiet;
    RawFileServer server;
};

// A file is replaced only by a reply with status 200 and exactly the listed size. Each route but
// the first breaks one of these conditions or never finishes.
TEST_F(FetchWorkerTest, GoodFileReplacesTheOldOneAndFailuresKeepIt) {
    const std::string good = "GOOD-BYTES";  // 10 bytes
    serve("d/good.png", good);
    serve("d/missing.png", "0123456789", -1, false, 404);  // the listed length, but not the file
    // A complete reply with status 200, but 5 bytes where the list says 10.
    serve("d/short.png", "short");
    serve("d/cut.png", "0123456789", 4);  // the connection closes after 4 of 10 declared bytes
    // 19 bytes for a listed 10: too much is refused as well as too little, and is not cut to size.
    serve("d/long.png", "0123456789-and-more");
    // Three bytes and then silence, so only the low speed limit of quickLimits ends this transfer.
    serve("d/stall.png", "0123456789", 3, true);

    const char* names[] = {"good.png", "missing.png", "short.png", "cut.png", "long.png", "stall.png"};
    // None of the old texts is 10 bytes long ("old good.png" has 12, "old cut.png" 11), so the
    // check finds a difference in all six rows and each one is tried.
    for (const char* name : names) writeFile(saveFolder() + "d/" + name, std::string("old ") + name);

    vantor::LogCapture log;
    auto counters = fetch(
        "@good.png,d/,10@missing.png,d/,10@short.png,d/,10@cut.png,d/,10@long.png,d/,10@stall.png,d/,10");
    EXPECT_EQ(counters->totalBytes.load(), 60);
    // Six rows of 10 bytes each count in full although only one file was saved: progress follows
    // the rows handled, not the bytes stored.
    EXPECT_EQ(counters->downloadedBytes.load(), 60);

    EXPECT_EQ(slurp(saveFolder() + "d/good.png"), good);
    for (const char* name : names) {
        if (std::string(name) == "good.png") continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(slurp(saveFolder() + "d/" + name), std::string("old ") + name);
    }
    // No temporary file is left beside the targets.
    EXPECT_EQ(namesIn(saveFolder() + "d"),
              (std::vector<std::string>{"cut.png", "good.png", "long.png", "missing.png", "short.png", "stall.png"}));
    EXPECT_TRUE(log.contains("download start. url=" + server.url("/files/d/good.png")));
    EXPECT_TRUE(log.contains("status_code: 200"));
    EXPECT_TRUE(log.contains("status_code: 404"));
}

TEST_F(FetchWorkerTest, MissingFileIsCreatedInItsNewFolders) {
    serve("download/Town/back/new.png", "abc");
    serve("top.png", "abc");
    vantor::LogCapture log;
    // The first row needs three nested folders that do not exist, and the second has an empty
    // folder cell and lands in the save folder itself.
    auto counters = fetch("@new.png,download/Town/back/,3@top.png,,3");
    EXPECT_EQ(slurp(saveFolder() + "download/Town/back/new.png"), "abc");
    EXPECT_EQ(slurp(saveFolder() + "top.png"), "abc");
    EXPECT_TRUE(log.contains("####mkdir(" + saveFolder() + "download)---(getImageFiles)"));
    // The folders are logged one level at a time, without the closing "/" of the folder cell.
    EXPECT_TRUE(log.contains("####mkdir(" + saveFolder() + "download/Town/back)---(getImageFiles)"));
    struct stat info;
    ASSERT_EQ(::stat((saveFolder() + "top.png").c_str(), &info), 0);
    // The mask drops the file type and leaves the permissions: the owner may write, everyone may
    // read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// The fetch worker compares sizes again for itself and does not rely on what the check found.
TEST_F(FetchWorkerTest, FilesOfTheListedSizeAreNotFetched) {
    writeFile(saveFolder() + "same.png", "xyz");
    storeList(listFor("@same.png,,3@other.png,,2"));
    auto counters = std::make_shared<DownloadCounters>();
    // The counters are filled by hand in place of runCheck. The total covers other.png alone, so
    // same.png must not move the progress, or it would end at 5 of 2.
    counters->totalBytes = 2;  // as the check found; same.png came to size after it
    vantor::LogCapture log;
    DownloadScene::downloadFilesThread(counters, quickLimits());
    EXPECT_TRUE(log.contains("download passed"));
    // other.png has no route, so it is asked for and fails, yet its 2 bytes count below.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/files/other.png"});
    EXPECT_EQ(slurp(saveFolder() + "same.png"), "xyz");
    EXPECT_EQ(counters->downloadedBytes.load(), 2);
}

TEST_F(FetchWorkerTest, ProgressMovesByEachRowsSizeWhateverCameOfIt) {
    serve("ok.png", "1234");
    serve("last.png", "0123456789", 2, true);

    storeList(listFor("@ok.png,,4@gone.png,,6@../up.png,,5@last.png,,10"));
    auto counters = runCheck();
    // 4 + 6 + 5 + 10: no file is there yet, and the refused row counts like the others.
    ASSERT_EQ(counters->totalBytes.load(), 25);
    DownloadScene::FetchLimits limits = quickLimits();
    limits.lowSpeedSeconds = 1;
    // The worker needs its own thread here, because the test looks at the counters while the last
    // row is still stalling.
    std::thread worker(&DownloadScene::downloadFilesThread, counters, limits);
    // While the last row stalls, the three before it (fetched, failed, refused) count.
    EXPECT_TRUE(server.waitForRequest("/files/last.png"));
    // 4 + 6 + 5 = 15. The 2 bytes already received of last.png do not show, as a row counts only
    // once it is done with.
    EXPECT_TRUE(waitUntil([&] { return counters->downloadedBytes.load() == 15; }));
    // Joining must be reached on every path, since destroying a std::thread that is still joinable
    // ends the program. For that reason the checks since its start are EXPECT and not ASSERT.
    worker.join();
    EXPECT_EQ(counters->downloadedBytes.load(), 25);
}

TEST_F(FetchWorkerTest, DotDotRowIsRefusedAndNothingLeavesTheSaveFolder) {
    // Both routes would answer with exactly the 5 bytes the row lists, so a file that stays absent
    // is not down to a wrong size.
    serve("../escape.png", "evil!");
    serve("escape.png", "evil!");
    vantor::LogCapture log;
    auto counters = fetch("@escape.png,../,5");
    // The row is refused before any request goes out, not merely before the file is written.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_FALSE(fs::exists(writable() + "escape.png"));
    EXPECT_TRUE(log.contains("####refused_row folder:../ filename:escape.png"));
    // The refused row still counts in both numbers, so the progress can reach its total.
    EXPECT_EQ(counters->totalBytes.load(), 5);
    EXPECT_EQ(counters->downloadedBytes.load(), 5);
}

TEST_F(FetchWorkerTest, RowsThroughALinkWriteNothingOutside) {
    const std::string outside = linkOutside(root, saveFolder());
    serve("lnk/evil.bin", "evil!");
    serve("download/link/evil.png", "evil!");
    vantor::LogCapture log;
    // The first row reaches the link through its file name alone. The second reaches it only once
    // its cells are joined, as "download/link/evil.png".
    auto counters = fetch("@lnk/evil.bin,,5@k/evil.png,download/lin,5");
    EXPECT_TRUE(server.requests().empty());
    // linkOutside made this folder, so an empty list means that nothing was written there and not
    // that the folder is missing.
    EXPECT_TRUE(namesIn(outside).empty());
    EXPECT_TRUE(log.contains("####refused_row folder: filename:lnk/evil.bin"));
    EXPECT_TRUE(log.contains("####refused_row folder:download/lin filename:k/evil.png"));
    EXPECT_EQ(counters->downloadedBytes.load(), 10);
}

TEST_F(FetchWorkerTest, OnlyHttpIsSpoken) {
    const std::string secret = root + "/secret.txt";
    writeFile(secret, "12345");
    storeList("filename,folder,size@secret.txt,,5@@@@@@file://" + root + "/");
    auto counters = runCheck();
    DownloadScene::downloadFilesThread(counters, quickLimits());
    EXPECT_FALSE(fs::exists(saveFolder() + "secret.txt"));
    // A row whose URL cannot be fetched moves the progress like any other failed row.
    EXPECT_EQ(counters->downloadedBytes.load(), 5);
}

} // namespace
} // namespace downloadstest
