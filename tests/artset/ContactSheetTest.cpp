// The contact sheets: every picture of a set in a grid cell, shrunk to fit and never
// enlarged, on a checker where it is see-through, its name under it; the build writes one
// for the art set's tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Canvas.h"
#include "ContactSheet.h"
#include "image/Image.h"

namespace fs = std::filesystem;

namespace {

using artset::ContactSheet;

artset::Canvas solid(int w, int h, uint32_t rgb) {
    artset::Canvas c(w, h);
    c.flat(artset::roundRect(0, 0, float(w), float(h), 0), artset::rgb(rgb));
    return c;
}

// Whether a sheet pixel is (nearly) the colour.
bool is(const artset::Canvas& c, int x, int y, int r, int g, int b) {
    const artset::Colour p = c.at(x, y);
    return std::abs(int(p.r * 255) - r) < 8 && std::abs(int(p.g * 255) - g) < 8 && std::abs(int(p.b * 255) - b) < 8;
}

TEST(ContactSheet, EachPictureFitsItsCellWithItsNameUnderIt) {
    ContactSheet sheet;
    sheet.add("wide/red.png", solid(720, 90, 0xff0000));   // shrunk to 120 x 15
    sheet.add("small/green.png", solid(30, 40, 0x00ff00));  // kept at 30 x 40
    artset::Canvas clear(40, 40);                             // see-through: the checker shows
    sheet.add("clear.png", clear);
    for (int i = 0; i < 18; ++i) sheet.add("filler" + std::to_string(i), solid(10, 10, 0x0000ff));
    ASSERT_EQ(sheet.size(), 21);

    const artset::Canvas out = sheet.draw();
    // 21 pictures: a full row of 20 and one more.
    EXPECT_EQ(out.width(), ContactSheet::kColumns * ContactSheet::kCellWidth);
    EXPECT_EQ(out.height(), 2 * ContactSheet::kCellHeight);

    const int left = (ContactSheet::kCellWidth - ContactSheet::kThumbWidth) / 2, top = 4;
    struct Case {
        const char* what;
        int x, y;
        bool red, green;
    };
    const Case cases[] = {
        {"the wide picture across its cell", left + 110, top + 7, true, false},
        {"nothing of it below its shrunk height", left + 60, top + 30, false, false},
        {"the small picture at its own size", ContactSheet::kCellWidth + left + 25, top + 35, false, true},
        {"not enlarged", ContactSheet::kCellWidth + left + 60, top + 35, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is(out, c.x, c.y, 255, 0, 0), c.red);
        EXPECT_EQ(is(out, c.x, c.y, 0, 255, 0), c.green);
    }
    // The see-through picture shows the checker's two greys.
    const int cx = 2 * ContactSheet::kCellWidth + left;
    EXPECT_FALSE(is(out, cx + 4, top + 4, 0, 0, 0));
    EXPECT_NE(out.at(cx + 4, top + 4).r, out.at(cx + 12, top + 4).r);
    // A name under the first picture: dark letters in the band below the thumbnails.
    int ink = 0;
    for (int y = top + ContactSheet::kThumbHeight; y < ContactSheet::kCellHeight; ++y)
        for (int x = 0; x < ContactSheet::kCellWidth; ++x) ink += out.at(x, y).r < 0.4f ? 1 : 0;
    EXPECT_GT(ink, 30);
}

TEST(ContactSheet, TheBuildWritesOneForTheArtSet) {
    const char* tree = std::getenv("QM_ARTSET_DIR");
    ASSERT_NE(tree, nullptr);
    int pictures = 0;
    for (const auto& e : fs::recursive_directory_iterator(tree))
        if (e.is_regular_file() && e.path().extension() == ".png") ++pictures;
    ASSERT_GT(pictures, 100);
    vantor::Image sheet;
    ASSERT_TRUE(sheet.initWithImageFile((fs::path(tree).parent_path() / "contact_sheet.png").string()));
    EXPECT_EQ(sheet.getWidth(), ContactSheet::kColumns * ContactSheet::kCellWidth);
    EXPECT_EQ(sheet.getHeight(), (pictures + ContactSheet::kColumns - 1) / ContactSheet::kColumns * ContactSheet::kCellHeight);
}

}  // namespace
