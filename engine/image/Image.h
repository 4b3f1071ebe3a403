// Decoded pictures: PNG (libpng) and JPEG (libjpeg-turbo) into RGBA8, and PNG writing
// for render-texture saves and screenshots. No other format is read: pictures come from
// the server and from other players, and are decoded only by libraries made and tested
// for untrusted input (image/PictureDecoder.h).
//
// Pixels are stored top row first, 4 bytes per pixel (R, G, B, A). Decoding premultiplies
// the colour channels by alpha, as textured nodes blend with (ONE, ONE_MINUS_SRC_ALPHA);
// isPremultipliedAlpha() tells which form the pixels are in, and writing a PNG undoes the
// premultiplication so the file holds straight alpha, as PNG requires.
//
// Size limits, read from the header before any pixel memory is taken: each side at most
// maxPictureSide() (the GL maximum texture size, and never more than kMaxPictureSide), and
// at most kMaxPicturePixels in all. A larger picture is refused whole, not scaled.
//
// A missing, truncated, undecodable, oversized or other-format file fails cleanly: init*()
// logs one line saying why, returns false and the image holds no pixel data, so nothing
// partly decoded ever reaches a texture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace vantor {

class Image : public Ref {
public:
    Image() = default;

    /// Decodes a file (read through the media file helper). False when it is missing or
    /// does not decode.
    bool initWithImageFile(const std::string& path);
    /// Decodes an encoded picture held in memory (an HTTP reply body). False on failure.
    bool initWithImageData(const unsigned char* data, size_t length);
    /// Takes raw RGBA8 pixels, top row first; length must be width * height * 4.
    bool initWithRawData(const unsigned char* rgba, size_t length, int width, int height,
                         bool premultiplied);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    /// The pixels, or null when the image holds none.
    const unsigned char* getData() const { return pixels_.empty() ? nullptr : pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }
    bool hasData() const { return !pixels_.empty(); }
    bool isPremultipliedAlpha() const { return premultiplied_; }
    /// The file this image was decoded from, when it came from a file.
    const std::string& getFilePath() const { return filePath_; }

    /// The pixel at (x, y), top row 0, as stored. Out of range gives (0, 0, 0, 0).
    uint32_t pixelAt(int x, int y) const;

    /// The longest side a decoded picture may have, whatever the GPU allows.
    static constexpr int kMaxPictureSide = 4096;
    /// The most pixels a decoded picture may have (64 MB of RGBA).
    static constexpr uint64_t kMaxPicturePixels = 16000000;
    /// Tells the decoder the GL maximum texture size (the GL view does when its context
    /// starts); 0 forgets it.
    static void setMaxTextureSize(int pixels);
    /// The longest side a decoded picture may have now: kMaxPictureSide, or the GL
    /// maximum texture size when that is smaller.
    static int maxPictureSide();

    /// Writes a PNG file. With toRGB the alpha channel is dropped (3 channels); otherwise
    /// it is kept. Creates no folders. False when the image is empty or the write fails.
    bool saveToFile(const std::string& path, bool toRGB = true) const;

    /// Encodes as PNG into memory (same rules as saveToFile). Empty on failure.
    std::vector<unsigned char> encodePNG(bool toRGB = true) const;

private:
    bool decode(const unsigned char* data, size_t length, std::string& why);
    void clear();

    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    std::vector<unsigned char> pixels_;
    std::string filePath_;
};

/// Packs RGBA bytes (0xRRGGBBAA), the form pixelAt() returns.
inline constexpr uint32_t packRGBA(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a);
}

} // namespace vantor
