// One resource download run against the development server: the list fetched through
// the older requester, the files fetched by the worker into a temporary save folder with
// the sizes the list gives; a second run then finds nothing to fetch.
#include <filesystem>

#include "DevServer.h"
#include "GameWaits.h"
#include "DownloadSceneDriver.h"
#include "DownloadsTestSupport.h"
#include "2d/Layer.h"
#include "Tools/Helpers.h"
#include "net/HostManager.h"
#include "net/HttpConnect.h"
#include "network/HttpClient.h"

namespace downloadstest {
namespace {

namespace fs = std::filesystem;

class DownloadDevServerTest : public DownloadsTest {
public:
    void SetUp() override {
        DownloadsTest::SetUp();
        base = qm::test::devServerUrl();
        ASSERT_FALSE(base.empty()) << "the devserver fixture is not up";
        useShippedAssets();
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        HostManager::getInstance()->setHostName(base);
        SaveData::saveInt("tutorialStatus", 1);
        SaveData::saveBool("initial_download_complete_flg", true);
        runTitleStandIn();
    }
    void TearDown() override {
        vantor::HttpClient::destroyInstance();
        HttpConnect::reset();
        HostManager::resetInstance();
        DownloadsTest::TearDown();
    }

    /// Runs frames of 0.05 s of game time until the run has completed: the workers are
    /// threads of their own that fetch from the server, so the bound is the server's stall
    /// (see qm::test::runGameUntilPeer).
    bool runUntilComplete(DownloadSceneDriver& driver) {
        qm::test::runGameUntilPeer([&] { return driver.completions != 0; }, 0.05f);
        return driver.completions == 1;
    }

    std::string base;
};

TEST_F(DownloadDevServerTest, FilesArriveWithTheListedSizes) {
    DownloadSceneDriver first;
    first.start(title);
    ASSERT_TRUE(runUntilComplete(first));
    EXPECT_TRUE(first.gaugeAtCompletion);  // a fresh folder: everything was fetched
    ASSERT_TRUE(waitUntil([&] { return first.workersIdle(); }));

    const std::string list = slurp(saveFolder() + "image_list.txt");
    QelList table;
    std::string files;
    DownloadScene::parseImageFileList(list, table, files);
    EXPECT_EQ(files, base + "files/");
    ASSERT_GT(table.size(), 0);
    for (int i = 0; i < table.size(); ++i) {
        const std::string path = table.getValue(i, "folder") + table.getValue(i, "filename");
        SCOPED_TRACE(path);
        ASSERT_TRUE(fs::is_regular_file(saveFolder() + path));
        EXPECT_EQ(fs::file_size(saveFolder() + path), fromString<uint64_t>(table.getValue(i, "size")));
    }
    // Only the files of the list and the list itself: no temporary file is left.
    int regular = 0;
    for (const auto& entry : fs::recursive_directory_iterator(saveFolder()))
        if (entry.is_regular_file()) ++regular;
    EXPECT_EQ(regular, table.size() + 1);

    DownloadSceneDriver second;
    second.start(title);
    ASSERT_TRUE(runUntilComplete(second));
    EXPECT_FALSE(second.gaugeAtCompletion);  // every size matches now
    EXPECT_TRUE(waitUntil([&] { return second.workersIdle(); }));
}

} // namespace
} // namespace downloadstest
