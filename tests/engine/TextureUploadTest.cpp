/*
 * Runs a texture against a real GLES2 context without a window and checks that its pixels and
 * parameters arrive in GL. The fixture makes the context current and only then tells the Renderer
 * about it. The texture is uploaded when its name is first asked for, and later changes go to GL
 * directly. Where EGL offers no usable context the test is skipped, not failed.
 */
#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <cstring>

#include "image/Texture2D.h"
#include "renderer/Renderer.h"

using namespace vantor;

namespace {

// Mesa's display without a window system when offered, else the default one.
EGLDisplay offscreenDisplay() {
    // Asking without a display gives the client extensions. EGL versions that do not know this
    // query return null, hence the check below.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
        // An extension function is not sure to be exported by the library, so it is looked up at
        // run time and may be missing.
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// A 16x16 pbuffer with a GLES2 context, current for the test's life; skips when the
// machine offers no EGL display.
class OffscreenGL : public ::testing::Test {
protected:
    // GTEST_SKIP returns from here and the test body does not run, but TearDown still does. Each
    // step may therefore leave the later members at their empty values.
    void SetUp() override {
        display_ = offscreenDisplay();
        if (display_ == EGL_NO_DISPLAY || !eglInitialize(display_, nullptr, nullptr)) GTEST_SKIP() << "no EGL display";
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint n = 0;
        // The call can succeed and still find no matching config, so the count is checked as well.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &n) || n < 1) GTEST_SKIP() << "no EGL config";
        const EGLint surfaceAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        surface_ = eglCreatePbufferSurface(display_, config, surfaceAttribs);
        // eglCreateContext makes a context for the API bound at that moment, so this has to come
        // before it.
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (surface_ == EGL_NO_SURFACE || context_ == EGL_NO_CONTEXT ||
            !eglMakeCurrent(display_, surface_, surface_, context_))
            GTEST_SKIP() << "no GLES2 context";
        // Set last, when GL calls can work; a skipped test never gets this far.
        Renderer::instance().setGLContext(true);
    }
    void TearDown() override {
        Renderer::instance().setGLContext(false);
        if (display_ == EGL_NO_DISPLAY) return;
        // A context that is still current is only marked for deletion, so it is released before it
        // is destroyed.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
        if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
        // The display stays initialised: terminating it unloads the driver, whose
        // remaining allocations would then show as leaks.
    }
    // These starting values tell TearDown what was created and what must not be destroyed.
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
};

// Reads from whatever texture is bound to GL_TEXTURE_2D, so the caller binds the right one first.
GLint param(GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

} // namespace

TEST_F(OffscreenGL, TextureUploadsOnFirstNameWithItsParametersAndIsDeletedWithIt) {
    auto* texture = new Texture2D();
    // Only the first pixel is red; the other 15 are zero. The read-back below therefore looks at
    // pixel 0, 0.
    const unsigned char red[4 * 4 * 4] = {255, 0, 0, 255};
    ASSERT_TRUE(texture->initWithData(red, 4, 4));
    // No GL texture exists yet, so the values are kept and applied by the upload. GL_REPEAT is
    // allowed here because 4 x 4 is a power of two.
    texture->setTexParameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_REPEAT});  // before upload
    EXPECT_FALSE(texture->isUploaded());

    GLint bound = 0;
    // Asking for the name is what starts the upload; the second call must find it done.
    const GLuint name = texture->getName();
    ASSERT_NE(name, 0u);
    EXPECT_EQ(texture->getName(), name);  // one upload
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);  // the upload leaves the binding as it was
    EXPECT_TRUE(glIsTexture(name));

    // The model loader's order after upload: mipmaps, parameters, mipmaps again.
    texture->generateMipmap();
    texture->setTexParameters({GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});
    texture->generateMipmap();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    // The texture's own calls left the binding alone, so it is bound here for the queries below.
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(param(GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(param(GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
    texture->setAliasTexParameters();
    EXPECT_EQ(param(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Draw it to the pbuffer to see the uploaded pixels are the texture's.
    GLuint fbo = 0;
    // The texture becomes the colour attachment of a framebuffer, so glReadPixels reads its level
    // 0 directly, without shaders or a draw call.
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    // Reading from an incomplete framebuffer only raises a GL error and leaves px at zero, so the
    // test stops here instead.
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    unsigned char px[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);

    // The last reference goes while the context is still current, which glDeleteTextures needs.
    // That is why the texture is on the heap and not left to the end of the scope.
    texture->release();
    EXPECT_FALSE(glIsTexture(name));
}
