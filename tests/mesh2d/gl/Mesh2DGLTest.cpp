// Model drawing on a real GLES2 context (Mesa's EGL): a fixture with normal, additive and
// multiplicative meshes against a committed reference image, the blend table as GL holds
// it, the base colour under premultiplied and straight alpha, and the state that postDraw
// gives back to the engine inside its custom render command.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GLTestSupport.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "graphics/DrawProfileVantor.h"
#include "renderer/CustomCommand.h"
#include "support/BlendCases.h"
#include "support/ModelFixtures.h"
#include "support/Runtime.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;
using fixture::AffineEntDesc;
using fixture::BoxGridDesc;
using fixture::MeshDesc;
using fixture::ModelDesc;
using vantor::CustomCommand;
using vantor::Mat4;
using vantor::PixelImage;
using vantor::Renderer;
using P = vantor::PixelImage::Pixel;

namespace {

constexpr int kSize = 128;

// Canvas units (y down, 0 .. 128) straight to clip space, column-major.
const float kCanvasToClip[16] = {2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};

GLuint solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return vantor::test::makeTexture(1, 1, [=](int, int) { return P{r, g, b, a}; });
}

// A pixel-by-pixel comparison with references/<name>.png under this folder; with
// QM_UPDATE_REFERENCES=1 the reference is written instead.
::testing::AssertionResult matchesMeshReference(const PixelImage& image, const std::string& name, int tolerance) {
    const char* source = std::getenv("QM_SOURCE_DIR");
    const std::string path = std::string(source ? source : ".") + "/tests/mesh2d/references/" + name + ".png";
    const char* update = std::getenv("QM_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        if (!vantor::writePNG(image, path)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    const PixelImage expected = vantor::test::loadPNG(path);
    if (expected.rgba.empty()) return ::testing::AssertionFailure() << "no reference image " << path;
    if (expected.width != image.width || expected.height != image.height) {
        return ::testing::AssertionFailure() << "size differs from " << path;
    }
    int bad = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const P a = image.at(x, y), e = expected.at(x, y);
            if (std::abs(a.r - e.r) > tolerance || std::abs(a.g - e.g) > tolerance || std::abs(a.b - e.b) > tolerance ||
                std::abs(a.a - e.a) > tolerance) {
                ++bad;
            }
        }
    }
    if (bad) {
        const char* binary = std::getenv("QM_BINARY_DIR");
        const std::string out = std::string(binary ? binary : ".") + "/tests/mesh2d/failures/" + name + ".png";
        vantor::writePNG(image, out);
        return ::testing::AssertionFailure() << bad << " pixels differ from " << path << "; frame written to " << out;
    }
    return ::testing::AssertionSuccess();
}

class MeshGL : public vantor::test::OffscreenTest {
protected:
    MeshGL() : OffscreenTest(kSize) {}
    void SetUp() override {
        OffscreenTest::SetUp();
        // A new context: the program of an earlier one is gone with it.
        DrawParam_OpenGLES2::contextLost_notForClientCall();
        DrawProfileVantor::reset_notForClientCall();
    }
    void TearDown() override {
        for (GLuint t : textures) glDeleteTextures(1, &t);
        DrawParam_OpenGLES2::disposeShader();
        DrawParam_OpenGLES2::contextLost_notForClientCall();
        OffscreenTest::TearDown();
    }

    GLuint texture(GLuint t) {
        textures.push_back(t);
        return t;
    }

    // One frame in which a custom command draws the model the way the avatar node does.
    PixelImage drawModel(Mesh2DModelOpenGL& model) {
        return drawFrame([&](Renderer& r) {
            auto c = std::make_unique<CustomCommand>();
            c->init(0);
            c->setOnDraw([&model](const Mat4&, uint32_t) {
                DrawProfileVantor::preDraw();
                model.update();
                model.draw();
                DrawProfileVantor::postDraw();
            });
            r.addCommand(std::move(c));
        });
    }

    std::vector<GLuint> textures;
};

// The scene: a checked background, a red square, a half-transparent green square over
// it, an additive blue square, a multiplicative orange square, a rotated red bar and a
// mesh warped by a box grid.
ModelDesc sceneModel() {
    auto bg = quadMesh("BG", "DST_BASE", 0, 0, 128, 128, 100);
    bg->textureNo = 0;
    auto red = quadMesh("RED", "DST_BASE", 16, 16, 64, 64);
    red->textureNo = 1;
    auto half = quadMesh("HALF", "DST_BASE", 40, 40, 88, 88);
    half->textureNo = 2;
    half->opacities = {0.5f};
    auto add = quadMesh("ADD", "DST_BASE", 72, 8, 120, 56);
    add->textureNo = 3;
    add->optionFlag = 1 << 1;  // blend mode 1
    auto mul = quadMesh("MUL", "DST_BASE", 8, 72, 56, 120);
    mul->textureNo = 4;
    mul->optionFlag = 2 << 1;  // blend mode 2
    auto bar = quadMesh("BAR", "TURN", -12, -3, 12, 3, 600);
    bar->textureNo = 1;
    auto grid = std::make_shared<BoxGridDesc>();
    grid->id = "WARP";
    grid->col = 2;
    grid->row = 1;
    grid->lattices = {{72, 72, 96, 80, 120, 72, 72, 120, 96, 104, 120, 120}};
    auto warped = std::make_shared<MeshDesc>();
    warped->id = "WARPED";
    warped->target = "WARP";
    fixture::gridMesh(*warped, 4, 4, 0, 0, 1, 1);
    warped->textureNo = 5;
    ModelDesc d;
    d.canvasWidth = kSize;
    d.canvasHeight = kSize;
    d.parts = {{"PARTS_SCENE", true, false,
                {affine("TURN", "DST_BASE", AffineEntDesc{96, 96, 1, 1, 30}), grid},
                {bg, red, half, add, mul, bar, warped}}};
    return d;
}

}  // namespace

TEST_F(MeshGL, NormalAdditiveAndMultiplicativeMeshesMatchTheReference) {
    ModelPtr model = loadDesc(sceneModel());
    ASSERT_NE(model, nullptr);
    // Premultiplied textures with nearest filtering.
    model->setTexture(0, texture(vantor::test::makeTexture(2, 2, [](int x, int y) {
        return (x + y) % 2 ? P{100, 150, 200, 255} : P{200, 200, 200, 255};
    })));
    model->setTexture(1, texture(solid(255, 0, 0, 255)));
    model->setTexture(2, texture(solid(0, 255, 0, 255)));
    model->setTexture(3, texture(solid(0, 0, 255, 255)));
    model->setTexture(4, texture(solid(255, 128, 0, 255)));
    model->setTexture(5, texture(vantor::test::makeTexture(4, 4, [](int x, int y) {
        return (x + y) % 2 ? P{255, 255, 0, 255} : P{128, 0, 128, 255};
    })));
    model->setMatrix(kCanvasToClip);
    const PixelImage frame = drawModel(*model);
    EXPECT_TRUE(matchesMeshReference(frame, "mesh_scene", 2));

    // Spots the reference must agree with (rows counted from the top).
    EXPECT_TRUE(vantor::test::pixelNear(frame, 4, 4, 200, 200, 200, 255));     // background, top-left quarter
    EXPECT_TRUE(vantor::test::pixelNear(frame, 24, 24, 255, 0, 0, 255));       // red
    EXPECT_TRUE(vantor::test::pixelNear(frame, 56, 56, 128, 128, 0, 255, 2));  // half green over red
    EXPECT_TRUE(vantor::test::pixelNear(frame, 100, 24, 100, 150, 255, 255));  // blue added to the background
    EXPECT_TRUE(vantor::test::pixelNear(frame, 80, 48, 50, 203, 255, 255, 2)); // ... and to half green over it
    EXPECT_TRUE(vantor::test::pixelNear(frame, 96, 96, 255, 0, 0, 255));       // the turned bar, on top
    EXPECT_TRUE(vantor::test::pixelNear(frame, 16, 80, 100, 75, 0, 255, 2));   // orange times the background
}

TEST_F(MeshGL, TheBlendTableAsGLHoldsIt) {
    unsigned short indices[3] = {0, 1, 2};
    float vertices[6] = {0, 0, 1, 0, 0, 1};
    drawFrame([&](Renderer& r) {
        auto c = std::make_unique<CustomCommand>();
        c->init(0);
        c->setOnDraw([&](const Mat4&, uint32_t) {
            DrawProfileVantor::preDraw();
            DrawParam_OpenGLES2 dp;
            dp.setTexture(0, texture(solid(255, 255, 255, 255)));
            dp.setupDraw();
            ASSERT_NE(DrawParam_OpenGLES2::getShaderProgram(), 0u);
            for (const BlendCase& k : kBlendCases) {
                SCOPED_TRACE(k.type * 10 + k.premultiplied);
                dp.setPremultipliedAlpha(k.premultiplied);
                dp.drawTexture(0, 3, 3, indices, vertices, vertices, 1, k.type);
                GLint f[4];
                glGetIntegerv(GL_BLEND_SRC_RGB, &f[0]);
                glGetIntegerv(GL_BLEND_DST_RGB, &f[1]);
                glGetIntegerv(GL_BLEND_SRC_ALPHA, &f[2]);
                glGetIntegerv(GL_BLEND_DST_ALPHA, &f[3]);
                for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<GLenum>(f[i]), k.f[i]) << i;
                EXPECT_TRUE(glIsEnabled(GL_BLEND));
            }
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            DrawProfileVantor::postDraw();
        });
        r.addCommand(std::move(c));
    });
}

TEST_F(MeshGL, BaseColourUnderPremultipliedAndStraightAlpha) {
    // A half-transparent red texel, stored premultiplied, drawn at opacity 0.5 over black:
    // premultiplied, the colour is scaled by the opacity once (a quarter of full red);
    // read as straight alpha it is weighted by its alpha again (an eighth).
    struct Case {
        bool premultiplied;
        int red;
        float baseColor[4];
    };
    const Case cases[] = {{true, 64, {0.5f, 0.5f, 0.5f, 0.5f}}, {false, 32, {1, 1, 1, 0.5f}}};
    const GLuint texel = texture(solid(128, 0, 0, 128));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.premultiplied);
        auto mesh = quadMesh("FULL", "DST_BASE", 0, 0, kSize, kSize);
        mesh->opacities = {0.5f};
        ModelDesc d;
        d.parts = {{"PARTS", true, false, {}, {mesh}}};
        ModelPtr model = loadDesc(d);
        ASSERT_NE(model, nullptr);
        model->setTexture(0, texel);
        model->setMatrix(kCanvasToClip);
        model->setPremultipliedAlpha(c.premultiplied);
        const PixelImage frame = drawModel(*model);
        EXPECT_TRUE(vantor::test::pixelNear(frame, 64, 64, c.red, 0, 0, 255, 2));

        GLfloat uniform[4] = {0, 0, 0, 0};
        const GLuint program = DrawParam_OpenGLES2::getShaderProgram();
        glGetUniformfv(program, glGetUniformLocation(program, "baseColor"), uniform);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(uniform[i], c.baseColor[i]) << i;
    }
}

namespace {

struct GLStateRecord {
    GLint arrayBuffer, elementBuffer, program, activeTexture, texture0, texture1;
    GLint attrib[4];
    GLboolean caps[5];
    GLboolean mask[4];

    static GLStateRecord read() {
        GLStateRecord s{};
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
        glActiveTexture(GL_TEXTURE1);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture1);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
        glActiveTexture(static_cast<GLenum>(s.activeTexture));
        for (GLuint i = 0; i < 4; ++i) glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attrib[i]);
        const GLenum caps[5] = {GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND};
        for (int i = 0; i < 5; ++i) s.caps[i] = glIsEnabled(caps[i]);
        glGetBooleanv(GL_COLOR_WRITEMASK, s.mask);
        return s;
    }
};

void expectSame(const GLStateRecord& a, const GLStateRecord& b) {
    EXPECT_EQ(a.arrayBuffer, b.arrayBuffer);
    EXPECT_EQ(a.elementBuffer, b.elementBuffer);
    EXPECT_EQ(a.program, b.program);
    EXPECT_EQ(a.activeTexture, b.activeTexture);
    EXPECT_EQ(a.texture0, b.texture0);
    EXPECT_EQ(a.texture1, b.texture1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.attrib[i], b.attrib[i]) << "attribute " << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.caps[i], b.caps[i]) << "capability " << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a.mask[i], b.mask[i]) << "mask " << i;
}

}  // namespace

TEST_F(MeshGL, PostDrawGivesTheEngineItsStateBack) {
    ModelDesc d = sceneModel();
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    for (int no = 0; no < 6; ++no) model->setTexture(no, texture(solid(200, 100, 50, 255)));
    model->setMatrix(kCanvasToClip);
    const GLuint unit0 = texture(solid(1, 2, 3, 255));
    const GLuint unit1 = texture(solid(4, 5, 6, 255));
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    drawFrame([&](Renderer& r) {
        auto c = std::make_unique<CustomCommand>();
        c->init(0);
        c->setOnDraw([&](const Mat4&, uint32_t) {
            // Engine-side state unlike anything the model draws with.
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, unit1);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, unit0);
            glActiveTexture(GL_TEXTURE1);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glEnableVertexAttribArray(2);
            glDisableVertexAttribArray(0);
            glEnable(GL_DEPTH_TEST);
            glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
            const GLStateRecord before = GLStateRecord::read();

            DrawProfileVantor::preDraw();
            model->update();
            model->draw();
            // The model really drew with its own state.
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            EXPECT_EQ(static_cast<GLuint>(program), DrawParam_OpenGLES2::getShaderProgram());
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
            DrawProfileVantor::postDraw();

            expectSame(GLStateRecord::read(), before);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
            // Back to what the renderer's contract asks of a custom command.
            glDisable(GL_DEPTH_TEST);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDisableVertexAttribArray(2);
            glActiveTexture(GL_TEXTURE0);
        });
        r.addCommand(std::move(c));
    });
    glDeleteBuffers(2, buffers);
}

TEST_F(MeshGL, FramebufferFetchShadersFailToBuildHereAndDrawNothing) {
    // This GL has no framebuffer fetch: the build fails once, is reported and not retried.
    DrawParam_OpenGLES2::setExtShaderMode(true, true);
    LogCapture log;
    ModelPtr model = loadDesc(sceneModel());
    ASSERT_NE(model, nullptr);
    model->setTexture(0, texture(solid(255, 255, 255, 255)));
    model->setMatrix(kCanvasToClip);
    const PixelImage frame = drawModel(*model);
    drawModel(*model);
    EXPECT_TRUE(log.contains("Fragment shader compile error!"));
    EXPECT_EQ(DrawParam_OpenGLES2::getShaderProgram(), 0u);
    EXPECT_TRUE(vantor::test::pixelNear(frame, 4, 4, 0, 0, 0, 255));
    DrawParam_OpenGLES2::setExtShaderMode(false, false);
    glGetError();  // drawing without a program leaves its error behind
}
