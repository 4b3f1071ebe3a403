// Placeholder pictures carry their own name: generate.py lists every picture region with
// its text, quillmoor-label writes it at the region's upper left with the engine's fonts.
// The letters stay inside their region and leave the rest of the picture as it was; a
// region too small for letters keeps none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Counts the pixels of a region that are much darker than the region's lower right
// corner (the flat fill of a placeholder).
int darkPixels(const vantor::Image& image, int x0, int y0, int x1, int y1, int fx, int fy) {
    const unsigned char* fill = image.getData() + (size_t(fy) * image.getWidth() + fx) * 4;
    const int fillSum = fill[0] + fill[1] + fill[2];
    int dark = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = image.getData() + (size_t(y) * image.getWidth() + x) * 4;
            if (p[0] + p[1] + p[2] < fillSum * 6 / 10) ++dark;
        }
    return dark;
}

class PlaceholderLabels : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/qm-labels-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        fs::create_directories(dir + "/out");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes the table, generates and labels; false when a step fails.
    bool make(const std::string& table) {
        std::ofstream(dir + "/table.txt") << table;
        const std::string gen = "python3 '" + sourceDir() + "/tools/placeholders/generate.py' --table '" + dir +
                                "/table.txt' --out '" + dir + "/out' --labels '" + dir + "/labels.txt' > '" + dir +
                                "/gen.log' 2>&1";
        const std::string label = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(QM_LABEL_BINARY) + "' --assets '" + dir +
                                  "/out' --list '" + dir + "/labels.txt' > '" + dir + "/label.log' 2>&1";
        return run(gen) == 0 && run(label) == 0;
    }
    std::string read(const std::string& rel) {
        std::ifstream in(dir + "/" + rel);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string dir;
    vantor::LogCapture quiet;
};

TEST_F(PlaceholderLabels, EachPictureCarriesItsNameInsideItsRegion) {
    ASSERT_TRUE(make("a/bt_ok.png size=200x80\n"
                     "a/circle_red.png size=30x30\n"
                     "a/popup_620_300.png\n"
                     "a/sheet.plist frames=4 frame=100x60\n"))
        << read("gen.log") << read("label.log");
    // The list names every region with its text.
    const std::string list = read("labels.txt");
    EXPECT_NE(list.find("a/bt_ok.png\t0\t0\t200\t80\tbt_ok\n"), std::string::npos) << list;
    EXPECT_NE(list.find("a/sheet.png\t100\t0\t100\t60\t02\n"), std::string::npos) << list;

    struct Box {
        int x0, y0, x1, y1;
    };
    struct Case {
        const char* picture;
        Box letters;  // where the letters go
        Box plain;    // what stays the plain fill
        int fx, fy;   // a pixel of the plain fill
        bool lettered;
    };
    const Case cases[] = {
        {"a/bt_ok.png", {1, 1, 100, 22}, {1, 26, 198, 79}, 190, 70, true},
        {"a/popup_620_300.png", {1, 1, 200, 22}, {1, 26, 618, 299}, 600, 280, true},
        {"a/circle_red.png", {1, 1, 29, 29}, {1, 1, 29, 29}, 15, 15, false},  // no room for "circle_red"
        {"a/sheet.png", {101, 1, 200, 22}, {101, 26, 198, 59}, 190, 50, true},  // frame "02"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        vantor::Image image;
        ASSERT_TRUE(image.initWithImageFile(dir + "/out/" + c.picture));
        const int letters = darkPixels(image, c.letters.x0, c.letters.y0, c.letters.x1, c.letters.y1, c.fx, c.fy);
        if (c.lettered) EXPECT_GT(letters, 15);
        else EXPECT_EQ(letters, 0);
        EXPECT_EQ(darkPixels(image, c.plain.x0, c.plain.y0, c.plain.x1, c.plain.y1, c.fx, c.fy), 0);
    }
    // Each sheet frame has its own number, none spills into the next frame.
    vantor::Image sheet;
    ASSERT_TRUE(sheet.initWithImageFile(dir + "/out/a/sheet.png"));
    EXPECT_GT(darkPixels(sheet, 1, 1, 40, 22, 90, 50), 10);
    EXPECT_EQ(darkPixels(sheet, 60, 1, 99, 22, 90, 50), 0);
}

TEST_F(PlaceholderLabels, TheBuildsAssetsAreLabelled) {
    vantor::Image image;
    ASSERT_TRUE(image.initWithImageFile(std::string(QM_ASSETS_DIR) + "/init/Common/bt_ok.png"));
    EXPECT_GT(darkPixels(image, 1, 1, 100, 22, image.getWidth() - 10, image.getHeight() - 10), 15);
}

}  // namespace
