// Placeholder pictures are dressed so that a player can read what the game asks them to
// read: generate.py lists every picture region with its name and style, quillmoor-label
// draws it with the engine's fonts. Digits show their digit in their colour, buttons a
// caption on a rounded face, shades are dark and see-through, panels a face and frame
// with the name small, nine-slice pictures keep their name out of the stretched middle,
// hair chips the hair colour, explanation pictures see-through with a ring round what they
// point at; a contact sheet shows them all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/Log.h"
#include "image/Image.h"

namespace fs = std::filesystem;

namespace {

std::string sourceDir() {
    const char* d = std::getenv("QM_SOURCE_DIR");
    return d ? d : ".";
}

int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Px {
    int r, g, b, a;
    int sum() const { return r + g + b; }
};

Px at(const vantor::Image& image, int x, int y) {
    const unsigned char* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Pixels of a box (x0..x1, y0..y1, top left origin, ends excluded) that pass a test.
int count(const vantor::Image& image, int x0, int y0, int x1, int y1, const std::function<bool(const Px&)>& test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(at(image, x, y)) ? 1 : 0;
    return n;
}

// Pixels much darker than a reference (the letters on a fill).
int darkerThan(const vantor::Image& image, int x0, int y0, int x1, int y1, const Px& fill) {
    return count(image, x0, y0, x1, y1, [&](const Px& p) { return p.a > 0 && p.sum() < fill.sum() * 6 / 10; });
}

class PlaceholderLabels : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-labels-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir + "/out");
        // Hair colour 3 of this fixture is pure orange; numbers beyond the list repeat it.
        std::ofstream(dir + "/avatar.json") << R"({"hair_colours": {"1": "202020", "2": "406080", "3": "ff8000"}})";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes the table, generates and dresses; false when a step fails.
    bool make(const std::string& table) {
        std::ofstream(dir + "/table.txt") << table;
        const std::string gen = "python3 '" + sourceDir() + "/tools/placeholders/generate.py' --table '" + dir +
                                "/table.txt' --out '" + dir + "/out' --labels '" + dir + "/labels.txt' --avatar '" +
                                dir + "/avatar.json' > '" + dir + "/gen.log' 2>&1";
        const std::string label = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(QM_LABEL_BINARY) + "' --assets '" + dir +
                                  "/out' --list '" + dir + "/labels.txt' --sheet '" + dir + "/sheet.png' > '" + dir +
                                  "/label.log' 2>&1";
        return run(gen) == 0 && run(label) == 0;
    }
    std::string read(const std::string& rel) {
        std::ifstream in(dir + "/" + rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    vantor::Image image(const std::string& rel) {
        vantor::Image i;
        EXPECT_TRUE(i.initWithImageFile(dir + "/out/" + rel)) << rel;
        return i;
    }
    std::string dir;
    vantor::LogCapture quiet;
};

TEST_F(PlaceholderLabels, EachPictureIsDressedAsItsNameSays) {
    ASSERT_TRUE(make("a/Numbers/num_gold7.png size=30x40\n"
                     "a/Numbers/num_red_percent.png size=24x30\n"
                     "b/LoginBonus/day/num3.png size=60x40\n"
                     "a/bt_next.png size=240x90 caption=次へ\n"
                     "a/bt_plain.png size=200x80\n"
                     "a/back_shadow80.png size=72x128 alpha=204\n"
                     "a/popup_620_300.png\n"
                     "a/form60.png size=120x60 nine=1\n"
                     "a/color/bt_color6.png size=50x50 colour=hair\n"
                     "a/bt_empty.png size=220x120 kind=frame\n"
                     "a/tutorial1.png size=600x900 kind=pointer point=190,330 caption=ここをタップ\n"
                     "a/tutorial1.ssbp frames=90 size=600x900 picture=tutorial1.png\n"
                     "a/sheet.plist frames=4 frame=100x60\n"))
        << read("gen.log") << read("label.log");

    // The list gives each region its name, style and the style's word.
    const std::string list = read("labels.txt");
    for (const char* line : {"a/bt_next.png\t0\t0\t240\t90\tbt_next\tbutton\t次へ\n",
                             "a/Numbers/num_gold7.png\t0\t0\t30\t40\tnum_gold7\tdigit\t7 e8b830\n",
                             "b/LoginBonus/day/num3.png\t0\t0\t60\t40\tnum3\tdigit\t×3 d83030\n",
                             "a/sheet.png\t100\t0\t100\t60\t02\tname\t-\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << list;
    // The explanation animation names its picture.
    EXPECT_NE(read("out/a/tutorial1.ssbp").find("\"picture\": \"tutorial1.png\""), std::string::npos);

    auto golden = [](const Px& p) { return p.a > 200 && p.r > 150 && p.r > p.b + 60 && p.g > p.b + 30; };
    auto reddish = [](const Px& p) { return p.a > 200 && p.r > 150 && p.r > p.g + 60; };
    auto clear = [](const Px& p) { return p.a == 0; };
    {
        SCOPED_TRACE("a digit is its glyph in its colour, on nothing");
        const vantor::Image d = image("a/Numbers/num_gold7.png");
        EXPECT_EQ(at(d, 0, 0).a, 0);  // on nothing
        EXPECT_GT(count(d, 0, 0, 30, 40, clear), 30 * 40 * 3 / 10);
        EXPECT_GT(count(d, 0, 0, 30, 40, golden), 60);
        // Tall: gold in the upper and the lower third.
        EXPECT_GT(count(d, 0, 4, 30, 14, golden), 5);
        EXPECT_GT(count(d, 0, 26, 30, 36, golden), 5);
        EXPECT_GT(count(image("a/Numbers/num_red_percent.png"), 0, 0, 24, 30, reddish), 30);
        // A count badge shows its count, not its file's name.
        EXPECT_GT(count(image("b/LoginBonus/day/num3.png"), 0, 0, 60, 40, reddish), 60);
    }
    {
        SCOPED_TRACE("a button: rounded face, darker edge, large caption");
        const vantor::Image b = image("a/bt_next.png");
        EXPECT_EQ(at(b, 0, 0).a, 0);  // rounded corners
        EXPECT_EQ(at(b, 239, 89).a, 0);
        const Px face = at(b, 12, 40);
        EXPECT_LT(at(b, 120, 87).sum(), face.sum());  // the edge under the face
        // The caption: ink across the middle, wide and tall.
        const int ink = darkerThan(b, 60, 15, 180, 70, face);
        EXPECT_GT(ink, 300);
        EXPECT_GT(darkerThan(b, 60, 15, 120, 70, face), 100);  // both characters
        EXPECT_GT(darkerThan(b, 120, 15, 180, 70, face), 100);
        // No caption: its name in the middle instead.
        const vantor::Image plain = image("a/bt_plain.png");
        EXPECT_GT(darkerThan(plain, 40, 20, 160, 60, at(plain, 12, 40)), 40);
    }
    {
        SCOPED_TRACE("a shade is dark and as see-through as its name");
        const vantor::Image s = image("a/back_shadow80.png");
        EXPECT_EQ(count(s, 0, 0, 72, 128, [](const Px& p) { return p.a == 204 && p.sum() < 100; }), 72 * 128);
    }
    {
        SCOPED_TRACE("a panel: a frame darker than its face, the name small at the upper left");
        const vantor::Image p = image("a/popup_620_300.png");
        const Px face = at(p, 310, 200);
        EXPECT_LT(at(p, 310, 1).sum(), face.sum());
        EXPECT_GT(darkerThan(p, 4, 2, 200, 24, face), 15);
        EXPECT_EQ(darkerThan(p, 60, 60, 560, 280, face), 0);
    }
    {
        SCOPED_TRACE("a nine-slice picture keeps its name in the lower left slice");
        const vantor::Image n = image("a/form60.png");
        const Px fill = at(n, 60, 30);
        EXPECT_GT(darkerThan(n, 1, 40, 40, 59, fill), 10);
        EXPECT_EQ(darkerThan(n, 40, 1, 119, 59, fill), 0);  // the stretched columns stay plain
        EXPECT_EQ(darkerThan(n, 1, 1, 40, 40, fill), 0);
    }
    {
        SCOPED_TRACE("a hair chip is its hair colour (6 repeats colour 3 of three)");
        const vantor::Image c = image("a/color/bt_color6.png");
        const Px mid = at(c, 25, 25);
        EXPECT_GT(mid.r, 200);
        EXPECT_GT(mid.r, mid.g + 60);
        EXPECT_LT(mid.b, 70);
    }
    {
        SCOPED_TRACE("a tap frame is see-through inside");
        const vantor::Image f = image("a/bt_empty.png");
        EXPECT_EQ(count(f, 20, 34, 200, 100, clear), 180 * 66);  // below its small name
        EXPECT_GT(at(f, 110, 1).a, 200);
    }
    {
        SCOPED_TRACE("an explanation leaves what it points at in sight");
        const vantor::Image t = image("a/tutorial1.png");
        EXPECT_EQ(count(t, 160, 300, 220, 360, clear), 60 * 60);   // inside the ring
        EXPECT_GT(count(t, 120, 260, 260, 400, [](const Px& p) { return p.a > 200; }), 300);  // the ring
        EXPECT_GT(count(t, 0, 0, 600, 900, clear), 600 * 900 * 8 / 10);
    }
    {
        SCOPED_TRACE("sheet frames carry their own numbers, none spills into the next");
        const vantor::Image sheet = image("a/sheet.png");
        const Px fill = at(sheet, 190, 50);
        EXPECT_GT(darkerThan(sheet, 101, 1, 140, 22, fill), 10);
        EXPECT_EQ(darkerThan(sheet, 160, 1, 199, 22, fill), 0);
    }
    // The contact sheet: one cell for each picture, 20 to a row.
    vantor::Image sheet;
    ASSERT_TRUE(sheet.initWithImageFile(dir + "/sheet.png"));
    EXPECT_EQ(sheet.getWidth(), 20 * 132);
    EXPECT_EQ(sheet.getHeight(), 116);
}

TEST_F(PlaceholderLabels, UnknownKindsAndBadPointsAreRefused) {
    for (const char* table : {"a/x.png size=10x10 kind=sparkle\n", "a/t.png size=60x60 kind=pointer\n",
                              "a/t.ssbp picture=../x.png\n", "a/c.png size=10x10 colour=hair caption=x\n"}) {
        SCOPED_TRACE(table);
        std::ofstream(dir + "/table.txt") << table;
        const std::string gen = "python3 '" + sourceDir() + "/tools/placeholders/generate.py' --table '" + dir +
                                "/table.txt' --out '" + dir + "/out' > '" + dir + "/gen.log' 2>&1";
        EXPECT_EQ(run(gen), 1) << read("gen.log");
    }
}

TEST_F(PlaceholderLabels, TheBuildsAssetsAreDressed) {
    struct Case {
        const char* path;
        std::function<void(const vantor::Image&)> check;
    };
    const Case cases[] = {
        {"init/Common/bt_ok.png",
         [](const vantor::Image& i) {  // "OK" in the middle
             EXPECT_GT(darkerThan(i, 60, 15, 140, 65, at(i, 12, 40)), 100);
         }},
        // Share buttons are named by number only: the table makes them buttons with the
        // place they share to in large letters across their face.
        {"init/Common/Share/110/bt1.png",
         [](const vantor::Image& i) {  // "LINE"
             EXPECT_GT(darkerThan(i, 15, 35, 95, 70, at(i, 12, 50)), 100);
         }},
        {"init/Purchase/Numbers/num_green5.png",
         [](const vantor::Image& i) {
             EXPECT_GT(count(i, 0, 0, i.getWidth(), i.getHeight(),
                             [](const Px& p) { return p.a > 200 && p.g > p.r + 40 && p.g > p.b + 40; }),
                       60);
         }},
        {"init/Common/back_shadow100.png",
         [](const vantor::Image& i) {
             EXPECT_EQ(at(i, 36, 64).a, 255);
             EXPECT_LT(at(i, 36, 64).sum(), 100);
         }},
        {"init/Talk/back_shadow80.png",
         [](const vantor::Image& i) {
             EXPECT_NEAR(at(i, 360, 550).a, 204, 2);
             EXPECT_LT(at(i, 360, 550).sum(), 100);
         }},
        {"init/AllTown/animation/back_map.png",
         [](const vantor::Image& i) {
             // Each town's picture stands where its button is (town 1 at (250, 760),
             // y up): not the land around it.
             const Px land = at(i, 600, 300);
             EXPECT_GT(count(i, 150, 470, 350, 570, [&](const Px& p) { return std::abs(p.sum() - land.sum()) > 60; }),
                       2000);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        vantor::Image image;
        ASSERT_TRUE(image.initWithImageFile(std::string(QM_ASSETS_DIR) + "/" + c.path));
        c.check(image);
    }
}

}  // namespace
