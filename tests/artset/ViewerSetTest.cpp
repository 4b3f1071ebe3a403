// The generated viewer set in the host's viewer mode: a headless run shows the textured
// figure with nothing missing on the way, close to the committed reference picture
// (references/viewer_figure.png; QM_UPDATE_REFERENCES=1 rewrites it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "HostTestSupport.h"
#include "base/Log.h"
#include "image/Image.h"

namespace fs = std::filesystem;
using namespace quillmoor::host::test;

namespace {

std::string sourceDir() {
    const char* d = std::getenv("QM_SOURCE_DIR");
    return d ? d : ".";
}

// The picture shrunk by averaging blocks of `block` x `block` pixels (RGB), which keeps the
// figure and forgets the sub-pixel sway of its idle motion.
std::vector<float> blocks(const vantor::Image& image, int block) {
    const int w = image.getWidth() / block, h = image.getHeight() / block;
    std::vector<float> out(size_t(w) * h * 3, 0);
    for (int y = 0; y < h * block; ++y)
        for (int x = 0; x < w * block; ++x) {
            const unsigned char* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            for (int k = 0; k < 3; ++k) out[(size_t(y / block) * w + x / block) * 3 + k] += p[k];
        }
    for (float& v : out) v /= float(block * block);
    return out;
}

TEST(ViewerSet, AHeadlessViewerRunShowsTheTexturedFigure) {
    vantor::LogCapture quiet;
    const char* set = std::getenv("QM_ARTSET_VIEWER_DIR");
    ASSERT_NE(set, nullptr);
    ASSERT_TRUE(fs::is_regular_file(std::string(set) + "/100/forward1.512.model.json")) << set;
    TempDir tmp;
    const std::string shots = tmp.path + "/shots";
    ProcessResult r = runHostProcess({"--headless", "--viewer", set, "--writable", tmp.path + "/w", "--frames", "30",
                                      "--screenshot-every", "30", "--screenshot-dir", shots},
                                     tmp.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // Every file the settings name was there: nothing failed to load.
    for (const char* missing : {"cannot read", "cannot open", "load file failed", "failed to load", "not found", "missing"})
        EXPECT_EQ((r.out + r.err).find(missing), std::string::npos) << missing << "\n" << r.out << r.err;
    const std::vector<std::string> files = filesIn(shots);
    ASSERT_EQ(files.size(), 1u) << r.out;

    // Keep the screenshot with the build's artifacts for a look.
    const char* binary = std::getenv("QM_BINARY_DIR");
    if (binary) {
        std::error_code ec;
        fs::create_directories(std::string(binary) + "/screenshots/artset", ec);
        fs::copy_file(files[0], std::string(binary) + "/screenshots/artset/viewer_figure.png",
                      fs::copy_options::overwrite_existing, ec);
    }
    if (r.out.find("drawing offscreen") == std::string::npos) GTEST_SKIP() << "no GL context: nothing drawn";

    vantor::Image shot;
    ASSERT_TRUE(shot.initWithImageFile(files[0]));
    const std::string reference = sourceDir() + "/tests/artset/references/viewer_figure.png";
    if (std::getenv("QM_UPDATE_REFERENCES")) {
        fs::copy_file(files[0], reference, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "reference rewritten: " << reference;
    }
    vantor::Image ref;
    ASSERT_TRUE(ref.initWithImageFile(reference)) << reference;
    ASSERT_EQ(shot.getWidth(), ref.getWidth());
    ASSERT_EQ(shot.getHeight(), ref.getHeight());

    // The figure is drawn: skin, hair and clothes colours cover a good part of the screen's
    // middle, which the clear colour alone would not.
    const std::vector<float> a = blocks(shot, 16), b = blocks(ref, 16);
    int lit = 0, litRef = 0, far = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        if (a[i] + a[i + 1] + a[i + 2] > 60) ++lit;
        if (b[i] + b[i + 1] + b[i + 2] > 60) ++litRef;
        float d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(a[i + k] - b[i + k]));
        if (d > 24) ++far;
    }
    ASSERT_GT(litRef, 36) << "the reference shows no figure";
    EXPECT_GT(lit, litRef * 4 / 5) << "the figure covers less of the screen than in the reference";
    EXPECT_LT(lit, litRef * 5 / 4) << "the figure covers more of the screen than in the reference";
    // Within the tolerance (drivers round differently): a handful of the 16 x 16 blocks
    // may differ clearly from the reference, not a part of the figure.
    EXPECT_LE(far, 8) << far << " of " << a.size() / 3 << " blocks differ";
}

}  // namespace
