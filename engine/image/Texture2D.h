// A picture ready for drawing: its pixels on the CPU, and a GL texture made from them
// the first time getName() is called while a GL context is current.
//
// Without a GL context (most tests) nothing touches GL: getName() returns 0 and the
// parameter and mipmap calls only record what was asked, which is applied when the
// texture is uploaded later. With a context they are applied at once (if the texture
// is already uploaded) or at upload.
//
// Sizes: pixel size is the picture's; content size is in design units, which equal
// pixels here (content scale 1).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "math/Math.h"

namespace vantor {

class Image;

class Texture2D : public Ref {
public:
    enum class PixelFormat {
        RGBA8888,  // 4 bytes per pixel
        A8,        // 1 byte per pixel (glyph atlases)
    };

    /// GL texture parameters, in this field order: min filter, mag filter, wrap S, wrap T
    /// (GL enum values, e.g. {GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE,
    /// GL_CLAMP_TO_EDGE}).
    struct TexParams {
        uint32_t minFilter;
        uint32_t magFilter;
        uint32_t wrapS;
        uint32_t wrapT;
        bool operator==(const TexParams& o) const {
            return minFilter == o.minFilter && magFilter == o.magFilter && wrapS == o.wrapS &&
                   wrapT == o.wrapT;
        }
    };

    Texture2D() = default;
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    /// Copies the image's pixels. False when the image is null or empty.
    bool initWithImage(const Image* image);
    /// Copies raw pixels, top row first (null data gives a cleared, fully transparent
    /// texture, as a new render texture needs). False for a non-positive size.
    bool initWithData(const void* data, int pixelsWide, int pixelsHigh,
                      PixelFormat format = PixelFormat::RGBA8888, bool premultiplied = true);

    /// Replaces every pixel, keeping size, format and the GL texture name (uploaded again
    /// in place when the texture exists in GL). Commands already queued with this texture
    /// draw the new pixels. False when the texture has no pixels yet.
    bool updateData(const void* data);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    Size getContentSize() const { return getContentSizeInPixels(); }
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    /// The CPU copy of the pixels (top row first).
    const std::vector<unsigned char>& getPixels() const { return pixels_; }

    /// The GL texture name. Uploads on first use while a GL context is current;
    /// 0 without a context.
    uint32_t getName();
    /// True once a GL texture exists.
    bool isUploaded() const { return name_ != 0; }

    /// Sets the four texture parameters (recorded; applied when GL is there).
    void setTexParameters(const TexParams& params);
    const TexParams& getTexParameters() const { return params_; }
    /// Nearest filtering, for pixel-exact pictures (keeps a mipmap min filter mipmapped).
    void setAliasTexParameters();
    /// Linear filtering.
    void setAntiAliasTexParameters();
    /// Generates mipmaps (now when uploaded, else at upload). Calling it again is harmless.
    void generateMipmap();
    bool hasMipmaps() const { return mipmapsRequested_; }

    /// Live textures in the process (leak checks).
    static size_t liveCount();

private:
    void upload();
    void applyParameters();
    void applyMipmaps();

    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool premultiplied_ = true;
    std::vector<unsigned char> pixels_;
    uint32_t name_ = 0;
    TexParams params_{0x2601, 0x2601, 0x812F, 0x812F};  // LINEAR, LINEAR, CLAMP_TO_EDGE x2
    bool mipmapsRequested_ = false;
    bool registered_ = false;
};

} // namespace vantor
