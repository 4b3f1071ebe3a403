/*
 * Pixels are kept as tightly packed rows of four bytes each, the layout that both glReadPixels and
 * the PNG encoder take without conversion. A capture starts from transparent(), is filled by the
 * caller, turned upright by flipRows() and stored by writePNG().
 */
#include "renderer/PixelImage.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

// The writer's functions stay private to this file, so that another part of the engine
// may compile its own copy of the same single-header library.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "base/Log.h"

namespace vantor {

PixelImage PixelImage::transparent(int width, int height) {
    PixelImage image;
    // Negative sizes become 0, which leaves an empty buffer that writePNG() refuses.
    image.width = std::max(0, width);
    image.height = std::max(0, height);
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);
    return image;
}

void PixelImage::flipRows() {
    const size_t stride = static_cast<size_t>(width) * 4;
    // A zero width or a buffer shorter than the stated size leaves the image untouched.
    if (stride == 0 || rgba.size() < stride * height) return;
    // With an odd height the middle row stays: for 5 rows, 0 swaps with 4 and 1 with 3.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba.begin() + top * stride, rgba.begin() + (top + 1) * stride,
                         rgba.begin() + bottom * stride);
}

PixelImage::Pixel PixelImage::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    // The fields are public, so the buffer may be shorter than width and height claim.
    if (i + 3 >= rgba.size()) return {};
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool writePNG(const PixelImage& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        // A folder that already exists sets no error here.
        if (ec) {
            log("writePNG: cannot create %s: %s", target.parent_path().c_str(), ec.message().c_str());
            return false;
        }
    }
    // The last argument is the row stride in bytes, without padding.
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        log("writePNG: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace vantor
