#include "ViewerStart.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "2d/Scene.h"
#include "base/Director.h"
#include "mesh2d_viewer/LAppMesh2DManager.h"
#include "mesh2d_viewer/Mesh2dSampleLayer.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/StartupCalls.h"

namespace quillmoor::host {

namespace fs = std::filesystem;
using vantor::Director;
using vantor::FileUtils;

namespace {

// What a started viewer run has to undo.
struct ViewerRun {
    bool active = false;
    bool runtimeStarted = false;
    std::string scratch;          // the scratch writable folder, when made
    std::string runWritablePath;  // the writable path the run loop set
};
ViewerRun g_run;

void complain(const std::string& line) {
    std::fprintf(stderr, "quillmoor-host: %s\n", line.c_str());
    std::fflush(stderr);
}

// The set's first settings file, from the set's own folder ("100/forward1.512.model.json").
fs::path firstSettingsFile() {
    return fs::path(LAppMesh2DManager::kModelFolder).lexically_relative(LAppMesh2DManager::kFacingFolder) /
           LAppMesh2DManager::kModelFile;
}

// A scratch writable folder whose model folder is a link to the set. False when it
// cannot be made (g_run.scratch is set as soon as the folder exists, for the stop).
bool makeScratch(const fs::path& set) {
    std::string pattern = (fs::temp_directory_path() / "quillmoor-viewer-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    g_run.scratch = pattern;
    // "Resources/Mesh2D/" without its last "/": the link itself.
    const fs::path link = fs::path(g_run.scratch) / fs::path(LAppMesh2DManager::kFacingFolder).parent_path();
    std::error_code ec;
    fs::create_directories(link.parent_path(), ec);
    if (!ec) fs::create_directory_symlink(set, link, ec);
    return !ec;
}

} // namespace

bool startViewer(const HostOptions& options) {
    g_run = ViewerRun{};
    g_run.active = true;
    FileUtils& files = FileUtils::instance();
    g_run.runWritablePath = files.getWritablePath();

    std::error_code ec;
    const fs::path set = fs::absolute(options.viewerDir, ec);
    if (ec || !fs::is_regular_file(set / firstSettingsFile())) {
        complain("no model set in " + options.viewerDir + ": it has no " + firstSettingsFile().string());
        return false;
    }
    if (!makeScratch(set)) {
        complain("cannot make a scratch writable folder for the viewer under " + fs::temp_directory_path().string());
        return false;
    }
    files.setWritablePath(g_run.scratch);

    StartupCalls::setGLContextAttrs();
    Director* director = Director::getInstance();
    // Autoreleased: the run loop takes hold of the director's view right after the start.
    if (!director->getOpenGLView()) director->setOpenGLView(vantor::GLView::create());
    StartupCalls::setAnimationInterval(1.0f / 60.0f);
    StartupCalls::setDesignResolution();
    StartupCalls::initMesh2D();
    g_run.runtimeStarted = true;
    StartupCalls::installPlatformManager();

    vantor::Scene* scene = Mesh2dSampleLayer::createScene();
    if (!scene) {
        complain("the viewer's scene could not be made");
        return false;
    }
    director->runWithScene(scene);
    for (vantor::Node* child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<Mesh2dSampleLayer*>(child)) {
            layer->addModel();
            return true;
        }
    }
    complain("the viewer's scene has no viewer layer");
    return false;
}

void stopViewer() {
    if (!g_run.active) return;
    // The viewer layer leaves before the viewer goes, and the models' textures go while
    // the view's context is still there.
    if (Director::hasInstance()) Director::resetInstance();
    LAppMesh2DManager::releaseInstance();
    if (g_run.runtimeStarted) StartupCalls::disposeMesh2D();
    if (!g_run.scratch.empty()) {
        if (!g_run.runWritablePath.empty()) FileUtils::instance().setWritablePath(g_run.runWritablePath);
        std::error_code ec;
        fs::remove_all(g_run.scratch, ec);  // removes the link, not what it points to
    }
    g_run = ViewerRun{};
}

} // namespace quillmoor::host
