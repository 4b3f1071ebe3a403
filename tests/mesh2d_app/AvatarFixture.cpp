/*
 * Writes a small model set and PNG pictures to disk and prepares the engine's shared state for
 * tests that load them. The set is one generated model, stored under the names its four setting
 * files refer to, with short motions and a pose file. The environment object has to exist before a
 * test writes below its folder, and its destructor resets the singletons before deleting that
 * folder.
 */
#include "AvatarFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "DeformerWriter.h"
#include "Mesh2D.h"
#include "ModelWriter.h"
#include "base/Director.h"
#include "base/Ref.h"
#include "framework/Mesh2DFramework.h"
#include "image/Image.h"
#include "image/TextureCache.h"
#include "mesh2d_platform/PlatformManager.h"
#include "platform/FileUtils.h"
#include "renderer/Renderer.h"

namespace avatar_fixture {

namespace fs = std::filesystem;
using namespace mesh2d::fixture;

namespace {

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Flushing here brings a failed open or write to light before the result is taken; a folder
    // that could not be made shows up the same way.
    return static_cast<bool>(out.flush());
}

// The files written and the settings that refer to them both take their names from here, so the
// two agree.
std::string modelFile(const ModelSetOptions& o, const std::string& facing) {
    return o.filesPerFacing ? "model_" + facing + ".moc" : "model.moc";
}

std::string motionFile(const ModelSetOptions& o, const std::string& group, const std::string& facing) {
    return o.filesPerFacing ? group + "_" + facing + ".mtn" : group + ".mtn";
}

PlatformManager& platformManager() {
    static PlatformManager manager;
    return manager;
}

}  // namespace

bool writeAvatarModelSet(const std::string& dirName, const ModelSetOptions& options) {
    const fs::path dir(dirName);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir)) return false;

    auto mesh = std::make_shared<MeshDesc>();
    mesh->id = "D_AVATAR";
    mesh->pivots = {{{"PARAM_ANGLE_X", {-30, 30}}}};
    // The same rectangle at both ends, so PARAM_ANGLE_X leaves the mesh unchanged.
    mesh->points = {rectPoints(0, 0, 512, 512), rectPoints(0, 0, 512, 512)};
    mesh->uv = quadUv();
    mesh->indices = quadIndices();
    ModelDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_ANGLE_Y", -30, 30, 0}};
    desc.parts = {{"PARTS_BODY", true, false, {}, {mesh}}};
    desc.canvasWidth = 512;
    desc.canvasHeight = 512;
    const std::vector<uint8_t> moc = writeModelFile(desc);
    const std::string mocBytes(moc.begin(), moc.end());

    bool ok = writeFile(dir / "pose.json", R"({"parts_visible": [{"group": [{"id": "PARTS_BODY"}]}]})");
    for (const std::string facing : {"forward2", "forward1", "back1", "back2"}) {
        const bool back = facing.compare(0, 4, "back") == 0;
        const std::string texture = back ? "back1.512/texture_00.png" : "forward1.512/texture_00.png";
        // After a failure ok stays false and the && skips the remaining writes. Without
        // filesPerFacing the four rounds write the same model.moc again with equal bytes.
        ok = ok && writeFile(dir / modelFile(options, facing), mocBytes);
        for (const char* group : {"pause", "run", "joy"}) {
            // The "pause" and "joy" tracks stay between 5 and 10, away from 0, so a test can tell
            // from PARAM_ANGLE_Y that a motion has been applied.
            ok = ok && writeFile(dir / motionFile(options, group, facing),
                                 std::string("$fadein=0\n$fadeout=0\nPARAM_ANGLE_Y=") +
                                     (group[0] == 'r' ? "-10,10,-10,10" : "5,10,5") + "\n");
        }
        ok = ok && writeFile(dir / (facing + ".512.model.json"),
                             R"({"name": ")" + facing + R"(", "model": ")" + modelFile(options, facing) +
                                 R"(", "textures": [")" + texture + R"("],
                "motions": {"pause": [{"file": ")" + motionFile(options, "pause", facing) +
                                 R"(", "fade_in": 200, "fade_out": 300}],
                            "run": [{"file": ")" + motionFile(options, "run", facing) + R"("}],
                            "joy": [{"file": ")" + motionFile(options, "joy", facing) + R"("}]}})");
    }
    return ok;
}

bool writePng(const std::string& path, int width, int height,
              const std::function<vantor::PixelImage::Pixel(int x, int y)>& fn) {
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const vantor::PixelImage::Pixel p = fn(x, y);
            // Row by row, 4 bytes a pixel: at width 4, pixel (1, 2) starts at (2 x 4 + 1) x 4 =
            // 36.
            unsigned char* q = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
        }
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    vantor::Image image;
    return image.initWithRawData(rgba.data(), rgba.size(), width, height, false) && image.saveToFile(path, false);
}

bool writeSolidPng(const std::string& path, int width, int height, vantor::PixelImage::Pixel colour) {
    return writePng(path, width, height, [colour](int, int) { return colour; });
}

AvatarEnvironment::AvatarEnvironment() {
    char pattern[] = "/tmp/qm-avatar-XXXXXX";
    // mkdtemp fills in the X's in place, hence the array. If it fails, root stays empty and the
    // destructor deletes nothing.
    if (::mkdtemp(pattern)) root = std::string(pattern) + "/";
    vantor::FileUtils& files = vantor::FileUtils::instance();
    files.reset();
    files.setWritablePath(root);
    files.setSearchPaths({root + "Resources/"});
    vantor::TextureCache::instance().reset();
    vantor::Director::resetInstance();
    vantor::Director::getInstance()->setFrameSize(720, 1280);
    // Fixed height keeps 1280 design units down and lets the width follow the frame: 1080 x 1440
    // gives 1080 x 1280 / 1440 = 960.
    vantor::Director::getInstance()->setDesignResolutionSize(720, 1280, vantor::ResolutionPolicy::FIXED_HEIGHT);
    mesh2d::Mesh2D::init(nullptr);
    mesh2d::framework::Mesh2DFramework::setPlatformManager(&platformManager());
}

AvatarEnvironment::~AvatarEnvironment() {
    // Nodes held by the director or the pool go first, while the texture cache, platform manager
    // and runtime they may use still exist.
    vantor::Director::resetInstance();
    vantor::AutoreleasePool::instance().drain();
    vantor::TextureCache::instance().reset();
    mesh2d::framework::Mesh2DFramework::setPlatformManager(nullptr);
    mesh2d::Mesh2D::dispose();
    vantor::FileUtils::instance().reset();
    std::error_code ec;
    if (!root.empty()) fs::remove_all(root, ec);
}

}  // namespace avatar_fixture
