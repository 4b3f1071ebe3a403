// The host's viewer mode over the fixture model set: the built quillmoor-host run headless
// with --viewer writes its screenshots with the model drawn in them; in this process, the
// start shows the viewer's scene with the set's model, the stop puts the game's platform
// manager back and leaves the model set and the game's writable folder as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "GameStart.h"
#include "HostTestSupport.h"
#include "RunLoop.h"
#include "ViewerModelSet.h"
#include "2d/Scene.h"
#include "base/Director.h"
#include "framework/Mesh2DFramework.h"
#include "image/Image.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"
#include "mesh2d_viewer/LAppModel.h"
#include "mesh2d_viewer/Mesh2dSampleLayer.h"
#include "platform/FileUtils.h"

using namespace quillmoor::host;
using namespace quillmoor::host::test;
using mesh2d::framework::Mesh2DFramework;
namespace fs = std::filesystem;

namespace {

// The RGBA of one pixel, rows from the top.
std::vector<unsigned char> pixelAt(const vantor::Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (static_cast<size_t>(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool allPixelsAre(const vantor::Image& image, const std::vector<unsigned char>& rgba) {
    const unsigned char* p = image.getData();
    for (size_t i = 0; i + 3 < image.getDataLen(); i += 4)
        if (p[i] != rgba[0] || p[i + 1] != rgba[1] || p[i + 2] != rgba[2] || p[i + 3] != rgba[3]) return false;
    return true;
}

// The files under dir and its folders, as paths from dir, sorted.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(dir, ec)) {
        if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(dir).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(ViewerRun, TheHostShowsAModelSetHeadless) {
    TempDir tmp;
    const std::string set = tmp.path + "/set", shots = tmp.path + "/shots", writable = tmp.path + "/w";
    ASSERT_TRUE(mesh2d::fixture::writeViewerModelSet(set));
    const std::vector<std::string> setFiles = namesIn(set);

    ProcessResult r = runHostProcess({"--headless", "--viewer", set, "--writable", writable, "--frames", "6",
                                      "--screenshot-every", "3", "--screenshot-dir", shots},
                                     tmp.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("6 frames"), std::string::npos) << r.out;
    const std::vector<std::string> files = filesIn(shots);
    ASSERT_EQ(namesIn(shots), (std::vector<std::string>{"frame-000003.png", "frame-000006.png"})) << r.out;

    const bool drawn = r.out.find("drawing offscreen") != std::string::npos;
    const std::vector<unsigned char> clear = {0, 0, 0, 255};  // the screen's clear colour
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        vantor::RefPtr<vantor::Image> image(new vantor::Image());
        image->release();
        ASSERT_TRUE(image->initWithImageFile(file));
        ASSERT_EQ(image->getWidth(), 720);
        ASSERT_EQ(image->getHeight(), 1280);
        if (!drawn) continue;
        // The white head, 0.6 of the model's 1.2 width, around (0, 0.8) of the viewer's
        // screen (x -1..1, y -16/9..16/9): pixels 252..468 across, 190..406 down.
        EXPECT_FALSE(allPixelsAre(*image, clear));
        EXPECT_EQ(pixelAt(*image, 360, 330), (std::vector<unsigned char>{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(*image, 260, 200), (std::vector<unsigned char>{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(*image, 460, 398), (std::vector<unsigned char>{255, 255, 255, 255}));
        EXPECT_EQ(pixelAt(*image, 360, 900), clear);
        EXPECT_EQ(pixelAt(*image, 240, 300), clear);
        EXPECT_EQ(pixelAt(*image, 480, 300), clear);
        EXPECT_EQ(pixelAt(*image, 360, 180), clear);
        EXPECT_EQ(pixelAt(*image, 360, 416), clear);
    }
    // The set is read through a link in a scratch folder: the game's folder holds no
    // model folder afterwards, and the set is still whole.
    EXPECT_FALSE(fs::exists(writable + "/Resources/Mesh2D")) << r.out;
    EXPECT_EQ(namesIn(set), setFiles);
}

TEST(ViewerRun, AFolderWithoutAModelSetEndsTheRun) {
    TempDir tmp;
    ProcessResult r = runHostProcess({"--headless", "--viewer", tmp.path, "--writable", tmp.path + "/w", "--frames", "2"},
                                     tmp.path);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("no model set in " + tmp.path + ": it has no 100/forward1.512.model.json"), std::string::npos)
        << r.err;
}

TEST(ViewerRun, TheStopGivesTheGameItsPlatformManagerBack) {
    TempDir tmp;
    const std::string set = tmp.path + "/set";
    ASSERT_TRUE(mesh2d::fixture::writeViewerModelSet(set));
    HostOptions o;
    o.headless = true;
    o.frames = 3;
    o.writablePath = tmp.path + "/w";
    o.assetsPath = tmp.path;
    o.viewerDir = set;

    mesh2d::framework::IPlatformManager* viewerManager = nullptr;
    bool layerRuns = false, modelLoaded = false;
    std::string scratch;
    auto start = [&](const HostOptions& given) {
        if (!startRun(given)) return false;
        if (vantor::Scene* scene = vantor::Director::getInstance()->getRunningScene()) {
            for (vantor::Node* child : scene->getChildren())
                layerRuns = layerRuns || dynamic_cast<Mesh2dSampleLayer*>(child) != nullptr;
        }
        LAppMesh2DManager* viewer = LAppMesh2DManager::getInstance();
        viewerManager = viewer->getPlatformManager();
        EXPECT_EQ(Mesh2DFramework::getPlatformManager(), viewerManager);
        modelLoaded = viewer->getModelCount() == 1 && viewer->getModel(0)->getModel() != nullptr;
        scratch = vantor::FileUtils::instance().getWritablePath();
        return true;
    };
    mesh2d::framework::IPlatformManager* afterStop = nullptr;
    auto stop = [&] {
        stopRun();
        afterStop = Mesh2DFramework::getPlatformManager();
        EXPECT_FALSE(LAppMesh2DManager::hasInstance());
    };
    ASSERT_EQ(runLoop(o, start, stop), 0);

    EXPECT_TRUE(layerRuns);
    EXPECT_TRUE(modelLoaded);
    ASSERT_NE(viewerManager, nullptr);
    // The game's start-up manager, installed before the viewer's, is back.
    EXPECT_NE(afterStop, nullptr);
    EXPECT_NE(afterStop, viewerManager);
    // The scratch writable folder was the run's, and is gone with its link; not the set.
    EXPECT_NE(scratch.rfind(o.writablePath, 0), 0u) << scratch;
    EXPECT_FALSE(scratch.empty());
    EXPECT_FALSE(fs::exists(scratch));
    EXPECT_TRUE(fs::is_regular_file(set + "/100/" + LAppMesh2DManager::kModelFile));
    EXPECT_EQ(vantor::FileUtils::instance().getWritablePath(), o.writablePath + "/");
    vantor::FileUtils::instance().reset();
}
