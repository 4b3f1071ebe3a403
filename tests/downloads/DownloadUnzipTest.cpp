// The first-run archive step with the real unzip bridge: the stand-in Java side unpacks
// the nine archives in a Java VM. The archives lie in the save folder at their listed
// sizes, so nothing is fetched and the run goes from the check straight to unpacking.
#include <filesystem>

#include "DownloadSceneDriver.h"
#include "DownloadsTestSupport.h"
#include "JvmTestSupport.h"
#include "2d/Layer.h"
#include "TestFixtures.h"
#include "base/Log.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "network/FakeHttpBackend.h"
#include "network/HttpClient.h"

namespace downloadstest {
namespace {

namespace fs = std::filesystem;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Tests lay archives in the save folder and call run(), which drives the scene through one whole
// archive step. The results are then read from the recorded Java calls, the unpacked files, the
// log and the saved flag. There is no file server here, so teardown has no held routes to release
// and just waits for the workers.
class DownloadUnzipTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        env = qmtest::loadedEnv();
        ASSERT_NE(env, nullptr);
        // The record of Java calls belongs to the VM, not to this fixture, so it is emptied before
        // a test reads the unzip order from it.
        qmtest::clearRecorded(env);
        useShippedAssets();
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        http = vantor::FakeHttpBackend::install();
        HostManager::getInstance()->setHostName("http://127.0.0.1:9/");
        QelConsoleUtil::setVisibleLog(true);
        // Tests write their archives before the scene is started, so the folder must exist by now.
        fs::create_directories(saveFolder());
        SaveData::saveInt("tutorialStatus", 1);
        SaveData::saveBool("initial_download_complete_flg", false);
        runTitleStandIn();
    }
    void TearDown() override {
        EXPECT_TRUE(waitUntil([&] { return driver.workersIdle(); }));
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        HostManager::resetInstance();
        DownloadsTest::TearDown();
    }

    /// Archive i holds one file, "download/unpacked/<i>.txt".
    static Entries entriesOf(int i) { return {{"download/unpacked/" + std::to_string(i) + ".txt", "file " + std::to_string(i)}}; }

    /// Runs the archive step over the archives lying in the save folder; gives the list
    /// rows that name them with their sizes.
    void run() {
        std::string rows;
        for (const char* name : DownloadScene::kArchiveNames) {
            const std::string path = saveFolder() + name;
            // Archives are listed at their true size, so the check accepts them as they are. A
            // missing one is left out of the list, as naming it would make the scene try to fetch
            // it.
            if (fs::exists(path)) rows += std::string("@") + name + ",," + std::to_string(fs::file_size(path));
        }
        DownloadScene* scene = driver.start(title);
        // Index 0 is the first request the fake service has seen, so run() needs a newly installed
        // one each time.
        ASSERT_TRUE(http->succeed(0, "filename,folder,size" + rows + "@@@@@@http://127.0.0.1:9/files/"));
        director()->mainLoop(0.f);
        ASSERT_TRUE(waitUntil([&] { return scene->getCounters()->checkState.load() == DownloadCounters::kChecked; }));
        // One second to the first poll, nine archives at 0.2 s and half a second to spare make 3.3
        // s. The 2 s wait at 100 % does not occur because nothing is fetched.
        director()->advance(1.0f + 9 * 0.2f + 0.5f, 0.05f);
        ASSERT_EQ(driver.completions, 1);
    }

    JNIEnv* env = nullptr;
    vantor::FakeHttpBackend* http = nullptr;
    DownloadSceneDriver driver;
    vantor::LogCapture log;
};

TEST_F(DownloadUnzipTest, AllNineUnpackedInOrderThenTheFlagIsSaved) {
    for (int i = 0; i < 9; ++i) qmtest::writeZip(saveFolder() + DownloadScene::kArchiveNames[i], entriesOf(i));
    run();

    std::vector<std::string> order;
    for (const auto& call : qmtest::recorded(env)) {
        // An unzip call holds the target folder at index 3 and the archive path at index 4, hence
        // the size check before they are read.
        if (call.size() >= 5 && call[0] == "Unzip" && call[1] == "unzip") {
            EXPECT_EQ(call[3], saveFolder());
            order.push_back(call[4]);
        }
    }
    std::vector<std::string> expected;
    for (const char* name : DownloadScene::kArchiveNames) expected.push_back(saveFolder() + name);
    // Comparing the whole lists catches a skipped, repeated or reordered archive alike.
    EXPECT_EQ(order, expected);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slurp(saveFolder() + "download/unpacked/" + std::to_string(i) + ".txt"), "file " + std::to_string(i));
        EXPECT_FALSE(fs::exists(saveFolder() + DownloadScene::kArchiveNames[i]));
    }
    EXPECT_TRUE(SaveData::loadBool("initial_download_complete_flg"));
}

// One failure does not stop the other eight from being unpacked, but the flag is saved only when
// all nine succeed. The failing index is taken from the start, the middle and the end of the
// order.
TEST_F(DownloadUnzipTest, OneArchiveThatFailsKeepsTheFlagUnsaved) {
    struct Case {
        const char* name;
        int failing;  // index of the archive that does not unpack
        enum { Broken, Escaping, Missing } how;
    };
    const Case cases[] = {
        {"a broken archive", 3, Case::Broken},
        {"an entry outside the save folder", 8, Case::Escaping},
        {"a missing archive", 0, Case::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveData::saveBool("initial_download_complete_flg", false);
        // run() expects exactly one completion, so the count from the previous case has to go.
        driver = DownloadSceneDriver();
        http = vantor::FakeHttpBackend::install();
        HttpConnect::reset();
        for (int i = 0; i < 9; ++i) {
            const std::string path = saveFolder() + DownloadScene::kArchiveNames[i];
            if (i != c.failing) {
                qmtest::writeZip(path, entriesOf(i));
            } else if (c.how == Case::Broken) {
                writeFile(path, "this is no zip archive");
            } else if (c.how == Case::Escaping) {
                // This entry would land one level above the save folder, where the check after the
                // run looks for it.
                qmtest::writeZip(path, {{"../escaped.txt", "out"}});
            }
        }
        run();
        EXPECT_FALSE(SaveData::loadBool("initial_download_complete_flg"));
        EXPECT_TRUE(log.contains("8 of 9 archives unpacked; the next run tries again"));
        EXPECT_FALSE(fs::exists(writable() + "escaped.txt"));
        for (int i = 0; i < 9; ++i) {
            EXPECT_FALSE(fs::exists(saveFolder() + DownloadScene::kArchiveNames[i])) << i;
            // With index 3 failing, 3.txt must be absent and the other eight present. The archives
            // themselves are gone in every case, the broken one included.
            EXPECT_EQ(fs::exists(saveFolder() + "download/unpacked/" + std::to_string(i) + ".txt"), i != c.failing) << i;
        }
        // Files unpacked in this case would otherwise still be there in the next and hide that its
        // failing archive gave none. The log is cleared too, since every case expects the same "8
        // of 9" line.
        fs::remove_all(saveFolder() + "download");
        log.clear();
    }
}

} // namespace
} // namespace downloadstest
