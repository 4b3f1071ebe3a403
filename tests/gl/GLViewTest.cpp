// The GL views: kinds, context attributes, frame size, the extension query and what
// happens to GL objects when a context ends and another begins.
#include <GLES2/gl2.h>

#include <cstdlib>
#include <cstring>

#include "GLTestSupport.h"
#include "renderer/RenderTarget.h"

namespace vantor::test {
namespace {

// Each test builds views through the GLView factories and checks them against the view itself, the
// Renderer singleton or GL. The default kind, frame size, context attributes and injected
// extension string are static, so SetUp puts them all back before each test. Views are held in
// RefPtr, and a test that needs a context to end drops its reference, then drains the autorelease
// pool before asking what the renderer noticed. Pixel checks queue a quad, end the frame and only
// then read the picture back.
class GLViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Renderer::instance().reset();
        GLView::setGLContextAttrs(GLContextAttrs());
        GLView::setHeadlessExtensions(nullptr);
        GLView::setDefaultKind(GLView::Kind::Headless);
        GLView::setDefaultFrameSize(Size(720, 1280));
    }
    // The pool is drained before the renderer is reset, so a view whose last reference sits in the
    // pool ends its context while the renderer still knows about it.
    void TearDown() override {
        AutoreleasePool::instance().drain();
        GLView::setHeadlessExtensions(nullptr);
        GLView::setDefaultKind(GLView::Kind::Headless);
        Renderer::instance().reset();
    }
};

void drawRedFrame(int w, int h) {
    Renderer& r = Renderer::instance();
    // The design size is set to the pixel size, so one unit is one pixel and the quad below
    // reaches every edge of the frame.
    r.setDesignSize(Size(static_cast<float>(w), static_cast<float>(h)));
    r.beginFrame();
    auto c = std::make_unique<QuadCommand>();
    // The quad stays in scope until endFrame has run the command, so the pointer given to init is
    // valid throughout.
    const Quad q = Quad::make(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), Color4B(255, 0, 0, 255));
    c->init(0, 0, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4());
    r.addCommand(std::move(c));
    r.endFrame();
}

TEST_F(GLViewTest, DefaultViewIsNamedMyGameAndHeadlessUnlessAsked) {
    RefPtr<GLView> view(GLView::create());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getViewName(), "My Game");
    EXPECT_EQ(view->getKind(), GLView::Kind::Headless);
    EXPECT_FALSE(view->hasContext());
    EXPECT_EQ(view->getFrameSize(), Size(720, 1280));
    EXPECT_FALSE(Renderer::instance().hasGLContext());
    view->swapBuffers();  // harmless without a context
    view->makeCurrent();
    EXPECT_TRUE(view->pollEvents().empty());

    // create() takes its kind and size from the static defaults at the time of the call, so
    // changing them here affects the next view without passing any argument.
    GLView::setDefaultKind(GLView::Kind::Offscreen);
    GLView::setDefaultFrameSize(Size(96, 160));
    RefPtr<GLView> drawn(GLView::create());
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->getViewName(), "My Game");
    EXPECT_EQ(drawn->getKind(), GLView::Kind::Offscreen);
    EXPECT_TRUE(drawn->hasContext());
    EXPECT_EQ(drawn->getFrameSize(), Size(96, 160));
}

TEST_F(GLViewTest, OffscreenContextHasTheAskedAttributesAndTellsTheRenderer) {
    RefPtr<GLView> view(GLView::createOffscreen("attrs", Size(48, 80)));
    ASSERT_TRUE(view);
    EXPECT_TRUE(Renderer::instance().hasGLContext());
    EXPECT_EQ(GLView::current(), view.get());
    EXPECT_EQ(Renderer::instance().getFramebufferWidth(), 48);
    EXPECT_EQ(Renderer::instance().getFramebufferHeight(), 80);
    // SetUp installed a default-constructed GLContextAttrs, so these are the bit counts that the
    // defaults must yield.
    const struct { GLenum query; int bits; const char* name; } bits[] = {
        {GL_RED_BITS, 8, "red"}, {GL_GREEN_BITS, 8, "green"}, {GL_BLUE_BITS, 8, "blue"},
        {GL_ALPHA_BITS, 8, "alpha"}, {GL_DEPTH_BITS, 24, "depth"}, {GL_STENCIL_BITS, 8, "stencil"},
    };
    // The bit queries describe the bound framebuffer, so framebuffer 0 is bound first; otherwise
    // the answers could come from a render target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    for (const auto& b : bits) {
        // A rejected query leaves the variable untouched, and -1 matches no expected count, so
        // such a failure shows up.
        GLint v = -1;
        glGetIntegerv(b.query, &v);
        EXPECT_EQ(v, b.bits) << b.name;
    }
    // Dropping the reference is not enough while the pool may still hold one; the drain lets the
    // view die, and its context with it.
    view.reset();
    AutoreleasePool::instance().drain();
    EXPECT_FALSE(Renderer::instance().hasGLContext());
    EXPECT_EQ(GLView::current(), nullptr);
}

TEST_F(GLViewTest, ResizedOffscreenFrameIsDrawnWhole) {
    RefPtr<GLView> view(GLView::createOffscreen("resize", Size(32, 32)));
    ASSERT_TRUE(view);
    // The width grows from 32 to 40 while the height shrinks from 32 to 24, so a surface left at
    // its old size could not hold the column at x = 39 checked below.
    view->setFrameSize(Size(40, 24));
    EXPECT_EQ(view->getFrameSize(), Size(40, 24));
    drawRedFrame(40, 24);
    PixelImage frame;
    ASSERT_TRUE(Renderer::instance().readScreenPixels(frame));
    ASSERT_EQ(frame.width, 40);
    ASSERT_EQ(frame.height, 24);
    EXPECT_TRUE(pixelNear(frame, 0, 0, 255, 0, 0, 255, 0));
    EXPECT_TRUE(pixelNear(frame, 39, 23, 255, 0, 0, 255, 0));
    view->swapBuffers();
}

TEST_F(GLViewTest, ExtensionQueryLiveAndInjected) {
    // The way the game searches it: a token with a trailing blank, and null must be safe.
    auto hasFetch = [](const char* ext) { return ext && std::strstr(ext, "GL_NV_shader_framebuffer_fetch ") != nullptr; };

    RefPtr<GLView> headless(GLView::createHeadless("headless", Size(720, 1280)));
    EXPECT_EQ(headless->getGLExtensions(), nullptr);
    EXPECT_FALSE(hasFetch(headless->getGLExtensions()));
    // The string is injected after the view was created, so the view has to look it up on each
    // call and not keep what it saw at creation. The blank after each token matters, because the
    // search includes one.
    GLView::setHeadlessExtensions("GL_OES_rgb8_rgba8 GL_NV_shader_framebuffer_fetch GL_OES_depth24 ");
    ASSERT_NE(headless->getGLExtensions(), nullptr);
    EXPECT_STREQ(headless->getGLExtensions(), "GL_OES_rgb8_rgba8 GL_NV_shader_framebuffer_fetch GL_OES_depth24 ");
    EXPECT_TRUE(hasFetch(headless->getGLExtensions()));
    GLView::setHeadlessExtensions("");
    EXPECT_STREQ(headless->getGLExtensions(), "");
    GLView::setHeadlessExtensions(nullptr);
    EXPECT_EQ(headless->getGLExtensions(), nullptr);

    // A live context answers from GL, whatever was injected.
    GLView::setHeadlessExtensions("GL_NV_shader_framebuffer_fetch ");
    RefPtr<GLView> live(GLView::createOffscreen("live", Size(8, 8)));
    ASSERT_TRUE(live);
    const char* ext = live->getGLExtensions();
    ASSERT_NE(ext, nullptr);
    // glGetString needs a current context, which the live view created just above provides.
    EXPECT_STREQ(ext, reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
    EXPECT_NE(std::strstr(ext, "GL_OES_"), nullptr);
    EXPECT_FALSE(hasFetch(ext));  // Mesa has no framebuffer fetch: the switch stays off
}

TEST_F(GLViewTest, EndingTheContextResetsGLCachesAndTheNextContextRecreatesThem) {
    int lost = 0;
    // The listener captures a local by reference, so its id is kept and it is removed before the
    // test returns.
    const int id = Renderer::instance().addContextLostListener([&] { ++lost; });
    RefPtr<GLView> first(GLView::createOffscreen("first", Size(16, 16)));
    ASSERT_TRUE(first);
    // The target is held across both contexts: the same object must lose its GL names with the
    // first and get new ones in the second.
    RefPtr<RenderTarget> target(RenderTarget::create(8, 8));
    ASSERT_NE(target->getTextureName(), 0u);
    drawRedFrame(16, 16);

    first.reset();
    AutoreleasePool::instance().drain();
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(Renderer::instance().hasGLContext());
    // Names belong to the context that made them. A stale one could refer to an unrelated object
    // in the next context, so both must read 0.
    EXPECT_EQ(target->getTextureName(), 0u);
    EXPECT_EQ(target->getFramebuffer(), 0u);

    // Between contexts: headless behaviour.
    PixelImage pixels;
    ASSERT_TRUE(target->readPixels(pixels));
    EXPECT_TRUE(pixelNear(pixels, 1, 1, 0, 0, 0, 0, 0));

    RefPtr<GLView> second(GLView::createOffscreen("second", Size(16, 16)));
    ASSERT_TRUE(second);
    Renderer& r = Renderer::instance();
    // Nothing recreates the target by hand: using it in an ordinary frame has to be enough to give
    // it a texture again.
    r.beginFrame();
    target->begin();
    auto c = std::make_unique<QuadCommand>();
    const Quad q = Quad::make(Rect(0, 0, 8, 8), Color4B(0, 255, 0, 255));
    c->init(0, 0, BlendFunc::ALPHA_PREMULTIPLIED, &q, 1, Mat4());
    r.addCommand(std::move(c));
    target->end();
    r.endFrame();
    EXPECT_NE(target->getTextureName(), 0u);
    ASSERT_TRUE(target->readPixels(pixels));
    EXPECT_TRUE(pixelNear(pixels, 4, 4, 0, 255, 0, 255, 0));

    // The screen is drawn again as well, since whatever the renderer itself cached in the first
    // context must also be rebuilt.
    drawRedFrame(16, 16);
    ASSERT_TRUE(r.readScreenPixels(pixels));
    EXPECT_TRUE(pixelNear(pixels, 8, 8, 255, 0, 0, 255, 0));
    Renderer::instance().removeContextLostListener(id);
}

TEST_F(GLViewTest, WindowViewDrawsThroughSDL) {
    // Without a display SDL's offscreen video driver still gives a GLES2 context.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    RefPtr<GLView> view(GLView::createWindow("My Game", Size(36, 64)));
    // A null view is taken to mean that the machine cannot open one, so the test is skipped and
    // not failed.
    if (!view) GTEST_SKIP() << "no SDL video with GL here";
    EXPECT_EQ(view->getKind(), GLView::Kind::Window);
    EXPECT_TRUE(view->hasContext());
    EXPECT_TRUE(Renderer::instance().hasGLContext());
    EXPECT_NE(view->getGLExtensions(), nullptr);
    // The frame is drawn at the size the view reports, because a window system may grant a
    // different one from the 36x64 asked for.
    const Size size = view->getFrameSize();
    drawRedFrame(static_cast<int>(size.width), static_cast<int>(size.height));
    PixelImage frame;
    ASSERT_TRUE(Renderer::instance().readScreenPixels(frame));
    EXPECT_TRUE(pixelNear(frame, frame.width / 2, frame.height / 2, 255, 0, 0, 255, 0));
    GLint stencil = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(stencil, 8);
    view->swapBuffers();
    view->pollEvents();
    view.reset();
    AutoreleasePool::instance().drain();
    EXPECT_FALSE(Renderer::instance().hasGLContext());
}

} // namespace
} // namespace vantor::test
