/*
 * Collects shrunken copies of pictures and lays them out row by row in a grid. add scales at once
 * and keeps just the thumbnail, so the caller's full-size canvas is not held; addFile decodes an
 * image and hands it to add. draw can be called at any time and leaves the entries unchanged.
 */
#include "ContactSheet.h"

#include <algorithm>

#include "image/Image.h"

namespace artset {

namespace {

// The name's tail that fits the cell: paths lose their leading folders first.
std::string fitted(Canvas& c, std::string name, float width, float size) {
    // "a/b/c.png" is tried whole, then as "b/c.png", then as "c.png"; after that single characters
    // go from the front. It stops at four bytes even if the text is still too wide.
    while (c.textWidth(name, size) > width) {
        const size_t slash = name.find('/');
        if (slash != std::string::npos) {
            name = name.substr(slash + 1);
            continue;
        }
        if (name.size() <= 4) break;
        // Cut whole UTF-8 characters off the front.
        size_t cut = 1;
        while (cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) ++cut;
        name = name.substr(cut);
    }
    return name;
}

}  // namespace

void ContactSheet::add(const std::string& name, const Canvas& picture) {
    // The tighter side decides: 240 by 90 gives min(1, 0.5, 1) = 0.5, a thumbnail of 120 by 45.
    // The max calls keep an empty picture from dividing by zero and the thumbnail at least one
    // pixel wide and high.
    const float s = std::min({1.f, float(kThumbWidth) / float(std::max(1, picture.width())),
                              float(kThumbHeight) / float(std::max(1, picture.height()))});
    Canvas thumb(std::max(1, int(picture.width() * s)), std::max(1, int(picture.height() * s)));
    thumb.draw(picture, 0, 0, s);
    entries_.push_back({name, std::move(thumb)});
}

bool ContactSheet::addFile(const std::string& name, const std::string& path) {
    vantor::Image image;
    // The copy below fills a four-byte-a-pixel buffer, so an image with any other data length is
    // refused.
    if (!image.initWithImageFile(path) || image.getDataLen() != size_t(image.getWidth()) * image.getHeight() * 4)
        return false;
    Canvas picture(image.getWidth(), image.getHeight());
    std::copy(image.getData(), image.getData() + image.getDataLen(), picture.rgba().begin());
    add(name, picture);
    return true;
}

Canvas ContactSheet::draw() const {
    // Rounds up: 20 entries make one row, 21 make two.
    const int rows = std::max(1, (size() + kColumns - 1) / kColumns);
    Canvas sheet(kCellWidth * kColumns, kCellHeight * rows);
    sheet.flat(roundRect(0, 0, float(sheet.width()), float(sheet.height()), 0), rgb(0xf4f4f4));
    constexpr float kNameSize = 10;
    for (int i = 0; i < size(); ++i) {
        const Entry& e = entries_[size_t(i)];
        const float cx = float(i % kColumns * kCellWidth), cy = float(i / kColumns * kCellHeight);
        const float tx = cx + (kCellWidth - kThumbWidth) / 2.f, ty = cy + 4;
        // A checker under the picture's own box, so see-through parts show as such.
        for (int y = 0; y < e.thumb.height(); y += 8)
            for (int x = 0; x < e.thumb.width(); x += 8) {
                const bool dark = ((x / 8) + (y / 8)) % 2 == 1;
                // The last squares are cut to the thumbnail's size, so the checker doesn't show
                // beyond it.
                sheet.flat(roundRect(tx + x, ty + y, tx + std::min(x + 8, e.thumb.width()),
                                     ty + std::min(y + 8, e.thumb.height()), 0),
                           rgb(dark ? 0xc8c8c8 : 0xe8e8e8));
            }
        sheet.draw(e.thumb, tx, ty);
        const std::string label = fitted(sheet, e.name, kCellWidth - 6.f, kNameSize);
        sheet.text(label, cx + 3, cy + 8 + kThumbHeight, kNameSize, rgb(0x202020));
    }
    return sheet;
}

}  // namespace artset
