/*
 * Gives GL tests an offscreen screen to draw on and the means to judge the pixels that come back.
 * SetUp builds the view and readies the shared Renderer, drawFrame runs one frame on it and reads
 * the screen into a PixelImage, and that image goes to pixelNear or matchesReference, which loads
 * its reference through loadPNG. The Renderer and the autorelease pool are process-wide, so SetUp
 * and TearDown both reset and drain them to keep one test's state out of the next.
 */
#include "GLTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "../engine/PictureBytes.h"

namespace vantor::test {

namespace fs = std::filesystem;

PixelImage loadPNG(const std::string& path) {
    PixelImage image;
    std::ifstream in(path, std::ios::binary);
    if (!in) return image;
    const picture_test::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    picture_test::FilePixels file = picture_test::readPngFile(bytes, true);
    // Undecodable data ends like an unopened file, with empty rgba, which is what matchesReference
    // checks for.
    if (file.samples.empty()) return image;
    image.width = file.width;
    image.height = file.height;
    image.rgba = std::move(file.samples);
    return image;
}

GLuint makeTexture(int width, int height, const std::function<PixelImage::Pixel(int, int)>& fn) {
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const PixelImage::Pixel p = fn(x, y);
            // Row-major offset, four bytes a pixel: at width 4, pixel (1, 2) starts at (2 * 4 + 1)
            // * 4 = 36.
            uint8_t* q = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            q[0] = p.r, q[1] = p.g, q[2] = p.b, q[3] = p.a;
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps, and none are uploaded; nearest also keeps texel
    // colours unblended.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // OpenGL ES 2 samples textures whose sides are not powers of two only with clamped edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

namespace {
std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset.
    return v && *v ? std::string(v) : fallback;
}
} // namespace

::testing::AssertionResult matchesReference(const PixelImage& image, const std::string& name, int tolerance) {
    const std::string source = envOr("QM_SOURCE_DIR", ".");
    const std::string reference = source + "/tests/gl/references/" + name + ".png";
    // Only the exact value "1" selects writing; nothing is compared then, so any picture passes.
    if (envOr("QM_UPDATE_REFERENCES", "") == "1") {
        if (!writePNG(image, reference)) return ::testing::AssertionFailure() << "cannot write " << reference;
        return ::testing::AssertionSuccess() << "reference written";
    }
    const PixelImage expected = loadPNG(reference);
    if (expected.rgba.empty()) return ::testing::AssertionFailure() << "no reference image " << reference;
    // The message is left open-ended so that each caller can stream its own reason onto it.
    auto fail = [&]() {
        const std::string out = envOr("QM_BINARY_DIR", ".") + "/tests/gl/failures/" + name + ".png";
        writePNG(image, out);
        return ::testing::AssertionFailure() << "frame written to " << out << ": ";
    };
    // Must precede the loop, which reads both images with the bounds of one.
    if (expected.width != image.width || expected.height != image.height)
        return fail() << "size " << image.width << "x" << image.height << ", reference " << expected.width << "x"
                      << expected.height;
    int bad = 0;
    std::string first;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const auto a = image.at(x, y), e = expected.at(x, y);
            // The limit is inclusive: with tolerance 2, 10 against 12 matches and 10 against 13
            // does not.
            if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance ||
                std::abs(a.b - e.b) > tolerance || std::abs(a.a - e.a) > tolerance) {
                // Every differing pixel is counted, but only the first in row order is described.
                if (bad++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(a.r) + "," +
                            std::to_string(a.g) + "," + std::to_string(a.b) + "," + std::to_string(a.a) +
                            ", reference " + std::to_string(e.r) + "," + std::to_string(e.g) + "," +
                            std::to_string(e.b) + "," + std::to_string(e.a);
            }
        }
    if (bad) return fail() << bad << " pixels differ; first " << first;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult pixelNear(const PixelImage& image, int x, int y, int r, int g, int b, int a,
                                     int tolerance) {
    // Row 0 is the top of the image, unlike the engine's upward y.
    const auto p = image.at(x, y);
    if (std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance &&
        std::abs(p.a - a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(p.r) << "," << int(p.g)
                                         << "," << int(p.b) << "," << int(p.a) << ", expected " << r << "," << g
                                         << "," << b << "," << a;
}

TempDir::TempDir() {
    std::random_device rd;
    path = (fs::temp_directory_path() / ("qm_gl_" + std::to_string(rd()) + std::to_string(rd()))).string();
    fs::create_directories(path);
}

TempDir::~TempDir() {
    // The error_code overload reports a failed removal without throwing, which would end the
    // process from a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

void OffscreenTest::SetUp() {
    Renderer::instance().reset();
    view_ = RefPtr<GLView>(GLView::createOffscreen("gl test", Size(static_cast<float>(size_), static_cast<float>(size_))));
    AutoreleasePool::instance().drain();
    // This leaves only this SetUp: a derived SetUp that called it carries on, though the test body
    // is skipped.
    ASSERT_TRUE(view_) << "no EGL context";
    renderer().setDesignSize(Size(static_cast<float>(size_), static_cast<float>(size_)));
}

void OffscreenTest::TearDown() {
    // The view is let go before the drain, so references still in the pool go before the Renderer
    // is reset.
    view_.reset();
    AutoreleasePool::instance().drain();
    Renderer::instance().reset();
}

PixelImage OffscreenTest::drawFrame(const std::function<void(Renderer&)>& queue) {
    Renderer& r = renderer();
    r.beginFrame();
    queue(r);
    r.endFrame();
    PixelImage image;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the image is returned even after a failed read.
    EXPECT_TRUE(r.readScreenPixels(image));
    return image;
}

} // namespace vantor::test
