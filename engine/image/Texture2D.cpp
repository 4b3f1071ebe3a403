/*
 * Keeps a texture's pixels in memory and creates its GL object on demand. initWithData copies the
 * pixels and leaves name_ at 0; the first getName with a GL context uploads them along with the
 * filter, wrap and mipmap choices recorded so far. Later changes to pixels, parameters or mipmaps
 * update the stored state and reach GL at once only when both an object and a context exist.
 */
#include "image/Texture2D.h"

#include <GLES2/gl2.h>

#include <atomic>
#include <cstring>

#include "base/Log.h"
#include "image/Image.h"
#include "renderer/Renderer.h"

namespace vantor {

namespace {
std::atomic<size_t> g_liveTextures{0};

// A power of two has a single bit set, so clearing the lowest set bit leaves 0: 64 & 63 is 0, but
// 96 & 95 is 64.
bool isPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

bool isMipmapFilter(uint32_t f) {
    return f == GL_NEAREST_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_NEAREST ||
           f == GL_NEAREST_MIPMAP_LINEAR || f == GL_LINEAR_MIPMAP_LINEAR;
}
} // namespace

size_t Texture2D::liveCount() { return g_liveTextures.load(); }

Texture2D::~Texture2D() {
    if (name_ != 0 && Renderer::instance().hasGLContext()) {
        GLuint n = name_;
        glDeleteTextures(1, &n);
    }
    if (registered_) --g_liveTextures;
}

bool Texture2D::initWithImage(const Image* image) {
    if (!image || !image->hasData()) return false;
    return initWithData(image->getData(), image->getWidth(), image->getHeight(), PixelFormat::RGBA8888,
                        image->isPremultipliedAlpha());
}

bool Texture2D::initWithData(const void* data, int pixelsWide, int pixelsHigh, PixelFormat format,
                             bool premultiplied) {
    if (pixelsWide <= 0 || pixelsHigh <= 0) return false;
    // A8 takes one byte per pixel, other formats four: 100 by 50 pixels need 5000 or 20000 bytes.
    // When data is given it must hold at least that many; null data leaves the pixels zeroed.
    const size_t bpp = format == PixelFormat::A8 ? 1 : 4;
    const size_t n = size_t(pixelsWide) * size_t(pixelsHigh) * bpp;
    pixels_.assign(n, 0);
    if (data) std::memcpy(pixels_.data(), data, n);
    width_ = pixelsWide;
    height_ = pixelsHigh;
    format_ = format;
    premultiplied_ = premultiplied;
    if (name_ != 0 && Renderer::instance().hasGLContext()) {
        GLuint old = name_;
        glDeleteTextures(1, &old);
    }
    name_ = 0;
    // Counts the texture once however often it is initialised again, matching the single decrement
    // in the destructor.
    if (!registered_) {
        registered_ = true;
        ++g_liveTextures;
    }
    return true;
}

bool Texture2D::updateData(const void* data) {
    if (!data || pixels_.empty()) return false;
    // No size is passed, so data must cover the whole picture in the size and format set by
    // initWithData.
    std::memcpy(pixels_.data(), data, pixels_.size());
    if (name_ == 0 || !Renderer::instance().hasGLContext()) return true;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    const GLenum glFormat = format_ == PixelFormat::A8 ? GL_ALPHA : GL_RGBA;
    // GL expects each row to start at a multiple of the alignment. An A8 row 5 pixels wide is 5
    // bytes, and with an alignment of 4 GL would step 8 bytes per row, skewing the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, format_ == PixelFormat::A8 ? 1 : 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, glFormat, GL_UNSIGNED_BYTE, pixels_.data());
    // The smaller levels are derived from level 0 and would otherwise still show the old pixels.
    if (mipmapsRequested_) applyMipmaps();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return true;
}

uint32_t Texture2D::getName() {
    if (name_ == 0 && width_ > 0 && Renderer::instance().hasGLContext()) upload();
    return name_;
}

void Texture2D::upload() {
    GLuint n = 0;
    glGenTextures(1, &n);
    if (n == 0) return;
    name_ = n;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, n);
    const GLenum glFormat = format_ == PixelFormat::A8 ? GL_ALPHA : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, format_ == PixelFormat::A8 ? 1 : 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(glFormat), width_, height_, 0, glFormat, GL_UNSIGNED_BYTE,
                 pixels_.data());
    applyParameters();
    if (mipmapsRequested_) applyMipmaps();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void Texture2D::applyParameters() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(params_.minFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(params_.magFilter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(params_.wrapS));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(params_.wrapT));
}

void Texture2D::applyMipmaps() { glGenerateMipmap(GL_TEXTURE_2D); }

// Parameter and mipmap calls bind the texture for the call and restore the previous
// binding, so they never disturb what a draw in progress has bound.
void Texture2D::setTexParameters(const TexParams& params) {
    params_ = params;
    if (name_ == 0 || !Renderer::instance().hasGLContext()) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    applyParameters();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

void Texture2D::setAliasTexParameters() {
    TexParams p = params_;
    // A mipmap filter is chosen when one is already set or mipmaps were requested, so a current
    // GL_LINEAR becomes GL_NEAREST_MIPMAP_NEAREST after generateMipmap and plain GL_NEAREST
    // without it.
    p.minFilter = (isMipmapFilter(p.minFilter) || mipmapsRequested_) ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
    p.magFilter = GL_NEAREST;
    setTexParameters(p);
}

void Texture2D::setAntiAliasTexParameters() {
    TexParams p = params_;
    p.minFilter = (isMipmapFilter(p.minFilter) || mipmapsRequested_) ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR;
    p.magFilter = GL_LINEAR;
    setTexParameters(p);
}

void Texture2D::generateMipmap() {
    // GLES2 without extensions completes mipmapped textures only at power-of-two sizes.
    if (!assertLog(isPowerOfTwo(width_) && isPowerOfTwo(height_),
                   "Texture2D::generateMipmap needs a power-of-two size"))
        return;
    // Remembered so that upload and updateData build the levels as well; the minification filter
    // is left as it is.
    mipmapsRequested_ = true;
    if (name_ == 0 || !Renderer::instance().hasGLContext()) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name_);
    applyMipmaps();
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
}

} // namespace vantor
