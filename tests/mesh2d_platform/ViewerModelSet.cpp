/*
 * Builds a one-mesh model in memory, encodes it with writeModelFile, and writes it to disk with
 * the texture, motions, pose, expression and physics that go with it. Five settings files then
 * come from one JSON template that differs only in name and folder prefix. The steps share one ok
 * flag joined with &&, so the first failure skips every later write and becomes the result, while
 * files already written stay behind.
 */
#include "ViewerModelSet.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "DeformerWriter.h"
#include "ModelWriter.h"
#include "image/Image.h"

namespace mesh2d {
namespace fixture {

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the encoded bytes free of newline translation. The flush comes before the
// stream state is read, because a write error may only show once the buffer is pushed out. A path
// that failed to open also gives false.
bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return static_cast<bool>(out.flush());
}

}  // namespace

bool writeViewerModelSet(const std::string& dirName) {
    const fs::path dir(dirName);
    const fs::path first = dir / kFirstModelFolder;
    std::error_code ec;
    // The error code overload does not throw, and ec is not read: what counts is whether the
    // folder exists afterwards, so a folder from an earlier run is accepted.
    fs::create_directories(first, ec);
    if (!fs::is_directory(first)) return false;

    auto mesh = std::make_shared<MeshDesc>();
    mesh->id = "D_HEAD";
    mesh->pivots = {{{"PARAM_ANGLE_X", {-30, 30}}}};
    // One point set for each pivot value, -30 and 30. Both are the same rectangle, so
    // PARAM_ANGLE_X can move without changing the mesh's shape.
    mesh->points = {rectPoints(100, 50, 300, 250), rectPoints(100, 50, 300, 250)};
    mesh->uv = quadUv();
    mesh->indices = quadIndices();
    ModelDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30, 30, 0}, {"PARAM_ANGLE_Y", -30, 30, 0}, {"PARAM_EYE_BALL_X", -1, 1, 0}};
    desc.parts = {{"PARTS_HEAD", true, false, {}, {mesh}}};
    desc.canvasWidth = 400;
    desc.canvasHeight = 400;
    const std::vector<uint8_t> moc = writeModelFile(desc);
    bool ok = writeFile(first / "model.moc", std::string(moc.begin(), moc.end()));

    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    vantor::RefPtr<vantor::Image> image(new vantor::Image());
    // The RefPtr holds its own reference, so the one from new is given up here.
    image->release();
    ok = ok && image->initWithRawData(rgba.data(), rgba.size(), 8, 8, false) &&
         image->saveToFile((first / "tex.png").string(), false);

    // The two motions drive PARAM_ANGLE_Y to opposite values, 10 and -10, so the parameter alone
    // tells which one is playing.
    ok = ok && writeFile(first / "idle.mtn", "$fadein=0\n$fadeout=0\nPARAM_ANGLE_Y=10,10,10\n");
    ok = ok && writeFile(first / "tap_body.mtn", "$fadein=0\n$fadeout=0\nPARAM_ANGLE_Y=-10,-10\n");
    ok = ok && writeFile(first / "pose.json", R"({"parts_visible": [{"group": [{"id": "PARTS_HEAD"}]}]})");
    ok = ok && writeFile(first / "smile.exp.json", R"({"params": [{"id": "PARAM_EYE_BALL_X", "val": 0.5}]})");
    ok = ok && writeFile(first / "physics.json",
                         R"({"physics_hair": [{"setup": {"length": 0.3, "regist": 0.5, "mass": 0.1}}]})");

    // A settings file naming the files above from its own folder: from the first model's
    // folder as they are, from the facing folder under kFirstModelFolder.
    auto settings = [](const std::string& name, const std::string& folder) {
        std::string text = R"({"name": "@NAME",
          "model": "@model.moc", "textures": ["@tex.png"], "pose": "@pose.json", "physics": "@physics.json",
          "expressions": [{"name": "smile", "file": "@smile.exp.json"}],
          "hit_areas": [{"id": "D_HEAD", "name": "head"}],
          "init_param": [{"id": "PARAM_ANGLE_X", "val": 3}],
          "motions": {"idle": [{"file": "@idle.mtn", "fade_in": 0, "fade_out": 0}],
                      "tap_body": [{"file": "@tap_body.mtn", "sound": "@tap.mp3", "fade_in": 0, "fade_out": 0}]}})";
        // This has to run before the loop, which would otherwise take the '@' of "@NAME" for a
        // folder mark.
        text.replace(text.find("@NAME"), 5, name);
        // The search resumes after the inserted folder: "@tex.png" becomes "100/tex.png" and the
        // scan goes on four characters later. With an empty folder the mark is simply removed and
        // the scan goes on from the same index.
        for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + folder.size())) {
            text.replace(at, 1, folder);
        }
        return text;
    };
    ok = ok && writeFile(first / "forward1.512.model.json", settings("forward1", ""));
    for (const char* facing : {"forward1", "forward2", "back1", "back2"}) {
        ok = ok && writeFile(dir / (std::string(facing) + ".512.model.json"), settings(facing, kFirstModelFolder));
    }
    return ok;
}

}  // namespace fixture
}  // namespace mesh2d
