/*
 * Holds one RGBA8 picture and moves it between encoded files, raw bytes and PNG output. Each init
 * method clears the image first and fills it only on success, so a failed load leaves it empty.
 * Encoded input goes through decode, which has the picture decoder enforce the size limits and
 * then premultiplies the colours; encodePNG reverses that when alpha is kept. The texture size
 * limit is shared by all images, so it should be set before pictures are loaded.
 */
#include "image/Image.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include "base/Log.h"
#include "image/AssetFiles.h"
#include "image/PictureDecoder.h"

#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace vantor {

namespace {
// The GL view's maximum texture size; 0 until a context has told it.
std::atomic<int> g_maxTextureSize{0};
} // namespace

// A negative size is stored as 0, which maxPictureSide reads as not known yet.
void Image::setMaxTextureSize(int pixels) { g_maxTextureSize.store(std::max(pixels, 0)); }

int Image::maxPictureSide() {
    // Loaded once, so the test and the minimum use the same value even if another thread sets it
    // meanwhile. A GL limit of 2048 gives 2048, one of 8192 gives 4096.
    const int gl = g_maxTextureSize.load();
    return gl > 0 ? std::min(gl, kMaxPictureSide) : kMaxPictureSide;
}

void Image::clear() {
    width_ = height_ = 0;
    premultiplied_ = false;
    pixels_.clear();
    filePath_.clear();
}

bool Image::initWithImageFile(const std::string& path) {
    clear();
    std::vector<unsigned char> bytes;
    if (!assets::readFile(path, bytes)) {
        log("Image: cannot read %s", path.c_str());
        return false;
    }
    std::string why;
    if (!decode(bytes.data(), bytes.size(), why)) {
        log("Image: cannot decode %s: %s", path.c_str(), why.c_str());
        return false;
    }
    filePath_ = path;
    return true;
}

bool Image::initWithImageData(const unsigned char* data, size_t length) {
    clear();
    std::string why;
    if (decode(data, length, why)) return true;
    log("Image: cannot decode a picture of %zu bytes: %s", data ? length : size_t(0), why.c_str());
    return false;
}

bool Image::initWithRawData(const unsigned char* rgba, size_t length, int width, int height,
                            bool premultiplied) {
    clear();
    if (!rgba || width <= 0 || height <= 0) return false;
    // An exact length match is what lets pixelAt and encodePNG index the pixels from width and
    // height alone.
    if (length != size_t(width) * size_t(height) * 4) return false;
    pixels_.assign(rgba, rgba + length);
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    return true;
}

bool Image::decode(const unsigned char* data, size_t length, std::string& why) {
    if (!data || length == 0) {
        why = "no bytes";
        return false;
    }
    picture::Decoded decoded;
    if (!picture::decode(data, length, {maxPictureSide(), kMaxPicturePixels}, decoded, why)) return false;
    pixels_ = std::move(decoded.rgba);
    width_ = decoded.width;
    height_ = decoded.height;
    // Only pictures with alpha change; for the others alpha is 255 everywhere.
    if (decoded.hasAlpha) {
        const size_t n = pixels_.size();
        for (size_t i = 0; i < n; i += 4) {
            unsigned a = pixels_[i + 3];
            if (a == 255) continue;
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100.
            for (size_t c = 0; c < 3; ++c) pixels_[i + c] = (unsigned char)((pixels_[i + c] * a + 127) / 255);
        }
    }
    // Set for opaque pictures too, since at alpha 255 both forms are the same.
    premultiplied_ = true;
    return true;
}

uint32_t Image::pixelAt(int x, int y) const {
    // An empty image has width and height 0, so every coordinate returns here and the empty pixel
    // vector is never indexed.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const unsigned char* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return packRGBA(p[0], p[1], p[2], p[3]);
}

namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* bytes = static_cast<unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

std::vector<unsigned char> Image::encodePNG(bool toRGB) const {
    std::vector<unsigned char> out;
    if (pixels_.empty()) return out;
    const int channels = toRGB ? 3 : 4;
    std::vector<unsigned char> rows(size_t(width_) * size_t(height_) * size_t(channels));
    for (size_t i = 0, j = 0; i < pixels_.size(); i += 4, j += size_t(channels)) {
        unsigned a = pixels_[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            unsigned v = pixels_[i + c];
            // PNG holds straight alpha: undo the premultiplication when alpha is kept.
            if (!toRGB && premultiplied_ && a != 255) v = a == 0 ? 0 : (v * 255 + a / 2) / a;
            // Raw pixels may carry a colour above their alpha: 200 at alpha 128 gives 398, which
            // would wrap without this cap.
            rows[j + c] = (unsigned char)(v > 255 ? 255 : v);
        }
        if (!toRGB) rows[j + 3] = (unsigned char)a;
    }
    if (!stbi_write_png_to_func(appendBytes, &out, width_, height_, channels, rows.data(),
                                width_ * channels))
        out.clear();
    return out;
}

bool Image::saveToFile(const std::string& path, bool toRGB) const {
    // Encoding comes before the file is opened, so a failed encode doesn't truncate an existing
    // file.
    std::vector<unsigned char> png = encodePNG(toRGB);
    if (png.empty()) return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        log("Image: cannot write %s", path.c_str());
        return false;
    }
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    return static_cast<bool>(file);
}

} // namespace vantor
