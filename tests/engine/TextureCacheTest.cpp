/*
 * Checks how textures are cached by file path or by a chosen key, who holds references to them,
 * and what a texture records while no GL context exists. The cache is one shared object, so the
 * fixture empties it before and after each test. Ownership is followed through reference counts
 * and the number of live textures, which show at once when the cache lets go of one. The last test
 * leaves the cache aside and works on textures directly.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "MediaTestSupport.h"
#include "base/Log.h"
#include "image/Image.h"
#include "image/Texture2D.h"
#include "image/TextureCache.h"
#include "renderer/Renderer.h"

using namespace vantor;

namespace {
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override { TextureCache::instance().reset(); }
    // The cache gives up its textures first, then the pool is drained, so that objects still
    // waiting there do not reach into the next test's live count.
    void TearDown() override {
        TextureCache::instance().reset();
        AutoreleasePool::instance().drain();
    }
    media_test::TempDir dir;
};
} // namespace

TEST_F(TextureCacheTest, AddByPathGivesOneTexturePerPathAndNullForMissingFiles) {
    auto& cache = TextureCache::instance();
    const std::string a = dir.file("a.png"), b = dir.file("b.png"), broken = dir.file("broken.png");
    media_test::writeFile(a, media_test::solidPng(3, 5, 255, 0, 0));
    media_test::writeFile(b, media_test::solidPng(4, 2, 0, 0, 255, 0));
    // Only the first half of the eight-byte PNG signature, so the file exists and starts like a
    // picture but cannot be decoded.
    media_test::writeFile(broken, {0x89, 'P', 'N', 'G'});

    LogCapture capture;
    Texture2D* ta = cache.addImage(a);
    ASSERT_NE(ta, nullptr);
    // Loading the path again returns the same pointer, so the picture is not held twice.
    EXPECT_EQ(cache.addImage(a), ta);
    EXPECT_EQ(cache.getTextureForKey(a), ta);
    EXPECT_EQ(ta->getPixelsWide(), 3);
    EXPECT_EQ(ta->getPixelsHigh(), 5);
    EXPECT_EQ(ta->getContentSize(), Size(3, 5));
    EXPECT_TRUE(ta->hasPremultipliedAlpha());
    // Four bytes per pixel, so 3 x 5 pixels take 60 bytes.
    EXPECT_EQ(ta->getPixels().size(), 3u * 5u * 4u);
    EXPECT_EQ(ta->getPixels()[0], 255);

    EXPECT_NE(cache.addImage(b), nullptr);
    EXPECT_EQ(cache.addImage(dir.file("missing.png")), nullptr);
    EXPECT_EQ(cache.addImage(broken), nullptr);
    EXPECT_EQ(cache.addImage(""), nullptr);
    // Only a and b count: failed loads leave no entry behind.
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.getTextureForKey(dir.file("missing.png")), nullptr);
    EXPECT_EQ(cache.getKeyForTexture(ta), a);
}

TEST_F(TextureCacheTest, DecodedImagesUnderKeysAndRemoval) {
    auto& cache = TextureCache::instance();
    std::vector<unsigned char> png = media_test::solidPng(2, 2, 9, 9, 9);
    // The image starts with one reference, which belongs to this test until the release below.
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(png.data(), png.size()));

    Texture2D* avatar = cache.addImage(image, "avatar_12.png");
    ASSERT_NE(avatar, nullptr);
    // The same key again keeps the first texture, whatever image comes with it.
    EXPECT_EQ(cache.addImage(image, "avatar_12.png"), avatar);
    // A second key makes a second texture even from the same image, since the key alone decides.
    Texture2D* url = cache.addImage(image, "url_http://x/y.png");
    ASSERT_NE(url, nullptr);
    EXPECT_NE(url, avatar);
    image->release();  // the cache copied the pixels

    // This image was never given data, so there is nothing to make a texture from, and the key
    // must stay free.
    Image empty;
    EXPECT_EQ(cache.addImage(&empty, "empty.png"), nullptr);
    EXPECT_EQ(cache.getTextureForKey("empty.png"), nullptr);

    // removeUnused keeps what someone else still holds.
    avatar->retain();
    // The avatar has two references, the cache's and ours, and stays. The url texture has only the
    // cache's and is destroyed here, so its pointer must not be used any more.
    cache.removeUnusedTextures();
    EXPECT_EQ(cache.getTextureForKey("avatar_12.png"), avatar);
    EXPECT_EQ(cache.getTextureForKey("url_http://x/y.png"), nullptr);
    EXPECT_EQ(avatar->getReferenceCount(), 2u);

    cache.removeTextureForKey("avatar_12.png");
    EXPECT_EQ(cache.getTextureForKey("avatar_12.png"), nullptr);
    EXPECT_EQ(avatar->getReferenceCount(), 1u);  // only our hold is left
    cache.removeTextureForKey("avatar_12.png");   // removing twice is harmless
    avatar->release();

    Texture2D* again = cache.addImage(&empty, "x");
    EXPECT_EQ(again, nullptr);
    // The baseline for the counts below; other textures may be alive, so only the difference
    // matters.
    const size_t live = Texture2D::liveCount();
    media_test::writeFile(dir.file("c.png"), png);
    Texture2D* c = cache.addImage(dir.file("c.png"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Texture2D::liveCount(), live + 1);
    // The cache held the only reference, so the texture dies at once and c dangles from here on.
    cache.removeTexture(c);
    EXPECT_EQ(Texture2D::liveCount(), live);
    cache.addImage(dir.file("c.png"));
    cache.removeAllTextures();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(Texture2D::liveCount(), live);
}

TEST(Texture2D, WithoutGLNothingUploadsAndParametersAreRecorded) {
    // The rest holds only without a context, so a test that switches it on has to switch it off
    // again.
    ASSERT_FALSE(Renderer::instance().hasGLContext());
    Texture2D texture;
    // Null data is allowed and gives zeroed pixels: 4 x 4 x 4 = 64 bytes.
    ASSERT_TRUE(texture.initWithData(nullptr, 4, 4));
    EXPECT_EQ(texture.getPixels(), std::vector<unsigned char>(64, 0));  // cleared
    EXPECT_EQ(texture.getName(), 0u);
    EXPECT_FALSE(texture.isUploaded());

    // What the model loader does: mipmaps, the four parameters, mipmaps again.
    texture.generateMipmap();
    texture.setTexParameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    texture.generateMipmap();
    EXPECT_TRUE(texture.hasMipmaps());
    EXPECT_EQ(texture.getTexParameters(),
              (Texture2D::TexParams{GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));

    struct Case {
        const char* name;
        void (Texture2D::*call)();
        Texture2D::TexParams expected;
    };
    // Both rows run on the same texture, which already has mipmaps, so the minifying filters are
    // the mipmap kinds. The wrap modes stay as they were set before.
    const Case cases[] = {
        {"alias keeps mipmapping", &Texture2D::setAliasTexParameters,
         {GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
        {"antialias", &Texture2D::setAntiAliasTexParameters,
         {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (texture.*c.call)();
        EXPECT_EQ(texture.getTexParameters(), c.expected);
    }

    Texture2D plain;
    // A8 takes one byte per pixel, so 3 x 2 gives 6.
    ASSERT_TRUE(plain.initWithData(nullptr, 3, 2, Texture2D::PixelFormat::A8));
    EXPECT_EQ(plain.getPixels().size(), 6u);
    plain.setAliasTexParameters();
    // Without mipmaps the minifying filter is plain GL_NEAREST; a mipmap filter would leave the
    // texture incomplete in GL.
    EXPECT_EQ(plain.getTexParameters(), (Texture2D::TexParams{GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}));
    // A non-power-of-two picture cannot be mipmapped in GLES2: an engine assertion, no state change.
    LogCapture capture;
    plain.generateMipmap();
    EXPECT_FALSE(plain.hasMipmaps());
    EXPECT_TRUE(capture.contains("Assert failed: Texture2D::generateMipmap needs a power-of-two size"));

    // A zero side or a null image is reported by the return value.
    EXPECT_FALSE(Texture2D().initWithData(nullptr, 0, 4));
    EXPECT_FALSE(Texture2D().initWithImage(nullptr));
}
