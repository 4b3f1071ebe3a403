// Pixels read back from a framebuffer: RGBA, 8 bits a channel, top row first (upright,
// as image files store them), and the PNG writer for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantor {

struct PixelImage {
    int width = 0;
    int height = 0;
    /// width * height * 4 bytes, rows top to bottom.
    std::vector<uint8_t> rgba;

    /// A fully transparent image of the given size.
    static PixelImage transparent(int width, int height);
    /// Reverses the row order in place (GL reads rows bottom to top).
    void flipRows();
    /// The pixel at (x, y), y counted from the top row; {0,0,0,0} outside.
    struct Pixel { uint8_t r = 0, g = 0, b = 0, a = 0; };
    Pixel at(int x, int y) const;
};

/// Writes image as a PNG with alpha to path, creating missing parent folders.
/// False when the image is empty or the file cannot be written.
bool writePNG(const PixelImage& image, const std::string& path);

} // namespace vantor
