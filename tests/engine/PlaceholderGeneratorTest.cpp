/*
 * Runs the Python placeholder generator as a child process and checks the files it leaves behind
 * through the engine's own image and sprite frame loaders, a JSON parser and raw byte reads. Both
 * tests take the same path: a table goes in, the exit status is checked, then the outputs are
 * opened under the chosen folder. The generator's console output lands in a log beside that
 * folder, which serves as the failure message and, for bad tables, as the thing under test. One
 * test uses the table shipped in the source tree, the other writes small tables of its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <nlohmann/json.hpp>

#include "EngineTestSupport.h"
#include "MediaTestSupport.h"
#include "base/Log.h"
#include "image/Image.h"
#include "image/SpriteFrame.h"
#include "image/SpriteFrameCache.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"

using namespace vantor;

namespace {

// Without QM_SOURCE_DIR the paths are relative, so the tests must then be started from the source
// root.
std::string sourceDir() {
    const char* dir = std::getenv("QM_SOURCE_DIR");
    return dir ? dir : ".";
}

// Runs the generator; returns its exit status.
int generate(const std::string& table, const std::string& out) {
    // The hair colour chips take their colours from the avatar table, as in the build.
    const std::string command = "python3 '" + sourceDir() + "/tools/placeholders/generate.py' --table '" + table +
                                "' --out '" + out + "' --avatar '" + sourceDir() + "/tools/artset/avatar.json' > '" + out +
                                ".log' 2>&1";
    // The shell opens the log before Python starts, so the folder that holds the output path must
    // already exist. The paths stand in single quotes and may contain spaces, but not a single
    // quote.
    int status = std::system(command.c_str());
    // A child ended by a signal gives -1, which matches neither the 0 nor the 1 the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened reads as an empty string.
std::string readText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class PlaceholderGeneratorTest : public enginetest::PictureCacheTest {};

} // namespace

TEST_F(PlaceholderGeneratorTest, ShippedTableGivesSizedImagesTheLoadingSheetAnimationsAndSounds) {
    const std::string out = dir.file("assets");
    ASSERT_EQ(generate(sourceDir() + "/tools/placeholders/placeholders.txt", out), 0) << readText(out + ".log");
    const std::string base = out + "/";

    struct ImageCase {
        const char* path;
        int width, height;
        int alpha;
        bool framed = true;  // a shade is one dark fill, edge to edge
    };
    const ImageCase images[] = {
        {"init/Common/popup_620_300.png", 620, 300, 255},  // size from the name
        {"init/Common/popup_720_750.png", 720, 750, 255},
        {"init/Common/back_white.png", 720, 1280, 255},    // sizes from the table
        {"init/Common/back_shadow50.png", 72, 128, 128, false},
        {"init/Talk/back_shadow80.png", 720, 1100, 204, false},
        {"init/Common/back_shadow100.png", 72, 128, 255, false},
        {"init/Purchase/Numbers/num_gold7.png", 30, 40, 255},  // a numbered family
        {"init/Footer/Menu/Configuration/bt_30_gray.png", 160, 70, 255},
    };
    for (const auto& c : images) {
        SCOPED_TRACE(c.path);
        Image image;
        ASSERT_TRUE(image.initWithImageFile(base + c.path));
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // A flat fill inside a darker 1-pixel border.
        const uint32_t corner = image.pixelAt(0, 0), edge = image.pixelAt(c.width / 2, c.height - 1);
        // Pixel (1, 1) lies just inside the border, so a border thicker than one pixel would make
        // it differ from the centre.
        const uint32_t inside = image.pixelAt(1, 1), centre = image.pixelAt(c.width / 2, c.height / 2);
        EXPECT_EQ(corner, edge);
        EXPECT_EQ(inside, centre);
        EXPECT_EQ(int(centre & 0xFF), c.alpha);
        // Alpha is the low byte of a pixel, so shifts 8, 16 and 24 visit the three colour channels
        // and leave alpha out.
        for (int shift = 8; shift < 32; shift += 8) {
            if (c.framed) EXPECT_LT((corner >> shift) & 0xFF, (centre >> shift) & 0xFF) << "channel " << shift / 8;
            else EXPECT_LT((centre >> shift) & 0xFF, 40u) << "a shade is dark, channel " << shift / 8;
        }
    }
    // Different paths, different colours.
    Image a, b;
    ASSERT_TRUE(a.initWithImageFile(base + "init/Common/bt_ok.png"));
    ASSERT_TRUE(b.initWithImageFile(base + "init/Common/bt_no.png"));
    EXPECT_NE(a.pixelAt(5, 5), b.pixelAt(5, 5));

    // The loading overlay's sheet: frames "01.png" onward, each a 120x120 piece of its texture.
    auto& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile(base + "init/Loading/Sprite/loading.plist"));
    int count = 0;
    // Counting stops at the first missing name, so the total is the length of the unbroken run:
    // with "05.png" absent it would be 4.
    for (int n = 1; n <= 99; ++n) {
        char name[8];
        std::snprintf(name, sizeof name, "%02d.png", n);
        SpriteFrame* f = frames.getSpriteFrameByName(name);
        if (!f) break;
        ++count;
        EXPECT_EQ(f->getRect().size, Size(120, 120)) << name;
        EXPECT_FALSE(f->isRotated());
        EXPECT_LE(f->getRect().getMaxX(), float(f->getTexture()->getPixelsWide()));
        EXPECT_LE(f->getRect().getMaxY(), float(f->getTexture()->getPixelsHigh()));
    }
    EXPECT_EQ(count, 12);
    EXPECT_FALSE(frames.getSpriteFrameByName("01.png")->getRect() == frames.getSpriteFrameByName("02.png")->getRect());

    // Animation stand-ins name their data's animation, its length and its canvas.
    struct AnimCase {
        const char* path;
        const char* animation;
        int frames, width, height;
    };
    const AnimCase anims[] = {
        {"init/Common/TapEffect/tap.ssbp", "tap/anime_1", 12, 100, 100},
        {"init/Loading/data_check.ssbp", "data_check/anime_1", 60, 240, 160},
        {"init/Tutorial/Animation/tutorial3.ssbp", "tutorial3/anime_1", 90, 720, 1280},  // the whole screen
    };
    for (const auto& c : anims) {
        SCOPED_TRACE(c.path);
        // A missing or malformed file makes parse throw, which fails the test. As doc is not
        // const, looking up an absent key yields null, and the comparison fails. The slash in an
        // animation name is part of one plain key.
        nlohmann::json doc = nlohmann::json::parse(readText(base + c.path));
        EXPECT_EQ(doc["format"], "quillmoor-ssbp");
        EXPECT_EQ(doc["fps"], 30);
        EXPECT_EQ(doc["animations"][c.animation]["frames"], c.frames);
        EXPECT_EQ(doc["animations"][c.animation]["width"], c.width);
        EXPECT_EQ(doc["animations"][c.animation]["height"], c.height);
    }

    // Silent sounds: whole MPEG audio frames, about as long as asked (0.3 s).
    std::string mp3 = readText(base + "init/SE/button.mp3");
    ASSERT_EQ(mp3.size() % 417, 0u);
    // 0.3 * 44100 is 13230 samples; divided by 1152 that is 11.48, rounded up to 12 frames, or
    // 5004 bytes.
    EXPECT_EQ(mp3.size() / 417, 12u);  // ceil(0.3 * 44100 / 1152)
    // The cast matters where char is signed: the byte would otherwise compare as -1, not 255.
    // Checking offset 417 as well shows that the second frame starts where the first ends.
    EXPECT_EQ((unsigned char)mp3[0], 0xFF);
    EXPECT_EQ((unsigned char)mp3[417], 0xFF);
}

TEST_F(PlaceholderGeneratorTest, NameRulesAndTableErrors) {
    const std::string table = dir.file("table.txt");
    media_test::writeText(table,
                          "# comment\n"
                          "a/bk_chat_white94.png\n"
                          "a/frame_10_20.png size=3x4   # the table wins over the name\n"
                          "a/tiny.png size=2x2\n"
                          "a/one.plist frames=1\n");
    const std::string out = dir.file("out");
    ASSERT_EQ(generate(table, out), 0) << readText(out + ".log");
    struct Case {
        const char* path;
        int width, height;
    };
    // The first row takes only its height, 94, from the name and gets the width 720. The plist row
    // is checked through the texture written beside it, one.png, which is 64x64 for a single frame
    // with no size given.
    for (const Case& c : {Case{"a/bk_chat_white94.png", 720, 94}, Case{"a/frame_10_20.png", 3, 4},
                          Case{"a/tiny.png", 2, 2}, Case{"a/one.png", 64, 64}}) {
        SCOPED_TRACE(c.path);
        Image image;
        ASSERT_TRUE(image.initWithImageFile(out + "/" + c.path));
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
    }

    const char* bad[] = {
        "init/x/button.png\n",                 // no size anywhere
        "init/x/a.png size=12\n",              // malformed size
        "init/x/a.wav\n",                      // unknown kind
        "init/x/a.plist\n",                    // a sheet needs frames
        "../outside.png size=1x1\n",           // stays inside the assets folder
        "init/x/a.png sizex1\n",               // option without '='
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        media_test::writeText(table, line);
        // An uncaught Python exception also exits with 1, so the status alone does not prove that
        // the row was rejected; the message in the log does. The log is truncated on each run, so
        // a message from an earlier row cannot satisfy the check.
        EXPECT_EQ(generate(table, dir.file("bad")), 1);
        EXPECT_NE(readText(dir.file("bad") + ".log").find("placeholders: line 1"), std::string::npos)
            << readText(dir.file("bad") + ".log");
    }
}
