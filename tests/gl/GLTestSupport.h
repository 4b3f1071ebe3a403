// Shared pieces of the GL tests: an offscreen view fixture, textures made from pixels,
// reading PNGs back and comparing frames with the committed reference images.
#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <functional>
#include <string>

#include "base/Ref.h"
#include "platform/GLView.h"
#include "renderer/PixelImage.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

namespace vantor::test {

/// A PNG read from disk (RGBA); empty on failure.
PixelImage loadPNG(const std::string& path);

/// An RGBA texture from pixels given top row first; fn(x, y) gives each pixel.
GLuint makeTexture(int width, int height, const std::function<PixelImage::Pixel(int x, int y)>& fn);

/// A pixel-by-pixel comparison with references/<name>.png, each channel within
/// tolerance. With QM_UPDATE_REFERENCES=1 the reference is written instead. A mismatch
/// leaves the frame under the build folder (tests/gl/failures/<name>.png).
::testing::AssertionResult matchesReference(const PixelImage& image, const std::string& name, int tolerance = 2);

/// Pixel within tolerance of (r, g, b, a).
::testing::AssertionResult pixelNear(const PixelImage& image, int x, int y, int r, int g, int b, int a,
                                     int tolerance = 1);

/// A folder of its own under the system temp folder, removed at destruction.
struct TempDir {
    TempDir();
    ~TempDir();
    std::string path;
};

/// An offscreen view of size x size pixels with the design size equal to it, so that
/// one design unit is one pixel. The screen clears to opaque black.
class OffscreenTest : public ::testing::Test {
protected:
    explicit OffscreenTest(int size = 64) : size_(size) {}
    void SetUp() override;
    void TearDown() override;

    /// Runs one frame: queue() adds the frame's commands between beginFrame and endFrame.
    /// Returns the screen as drawn.
    PixelImage drawFrame(const std::function<void(Renderer&)>& queue);

    Renderer& renderer() { return Renderer::instance(); }

    int size_;
    RefPtr<GLView> view_;
};

} // namespace vantor::test
