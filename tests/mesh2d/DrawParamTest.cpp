// The GLES2 draw parameters against a recorded GL: colours, the blend table, texture
// numbers, the per-draw state, and the shader texts (the framebuffer-fetch variants do not
// compile on the test machines' GL, so only their text is checked).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/DrawParam_OpenGLES2.h"
#include "support/BlendCases.h"
#include "support/GLRecorder.h"
#include "support/ModelFixtures.h"
#include "support/Runtime.h"

using namespace mesh2d;
using namespace mesh2d::testsupport;

namespace {

// The recorder keeps the pointers a draw passes to GL, so these arrays live at file scope and the
// tests compare addresses with them, not contents. They form one triangle with two floats per
// vertex.
unsigned short kIndices[3] = {0, 1, 2};
float kVertices[6] = {0, 0, 1, 0, 0, 1};
float kUvs[6] = {0, 0, 1, 0, 0, 1};

// Draws the shared triangle so that a test varies just the texture number, the opacity and the
// blend type. The texture number must be registered with setTexture first, otherwise the draw is
// dropped before it reaches GL.
void drawOne(DrawParam_OpenGLES2& dp, float opacity, int type, int no = 0) {
    dp.drawTexture(no, 3, 3, kIndices, kVertices, kUvs, opacity, type);
}

}  // namespace

TEST(DrawParamGL, BaseColourUnderPremultipliedAndStraightAlpha) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    dp.setTexture(0, 5);
    dp.setupDraw();
    struct Case {
        bool premultiplied;
        float opacity;
        float r, g, b, a;
    };
    // White at opacity 0.5: under premultiplied alpha the opacity scales the colour as well,
    // giving (0.5, 0.5, 0.5, 0.5); under straight alpha the colour stays 1 and just the fourth
    // component becomes 0.5.
    const Case cases[] = {{true, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, {false, 0.5f, 1, 1, 1, 0.5f}};
    for (const Case& c : cases) {
        dp.setPremultipliedAlpha(c.premultiplied);
        drawOne(dp, c.opacity, 0);
        const GLCallRecord* u = gl.last(GLCall::Uniform4f);
        ASSERT_NE(u, nullptr);
        // In the record, i[0] is the uniform's location and f holds the four components in the
        // order red, green, blue, alpha.
        EXPECT_EQ(u->i[0], 11);  // "baseColor"
        EXPECT_FLOAT_EQ(u->f[0], c.r);
        EXPECT_FLOAT_EQ(u->f[1], c.g);
        EXPECT_FLOAT_EQ(u->f[2], c.b);
        EXPECT_FLOAT_EQ(u->f[3], c.a);
    }
    // Texture colour, scale and base colour all multiply in.
    dp.setPremultipliedAlpha(true);
    // The texture colour is given as red, green, blue, alpha, while setBaseColor takes alpha
    // first. Red is 0.5 * 1 * 2 = 1, green 1 * 0.25 * 2 = 0.5 and blue 1 * 1 * 2 = 2, so the
    // product is not clamped. Alpha is 0.5 because the scale leaves it alone, and the base alpha
    // does not darken the colour even in premultiplied mode.
    dp.setTextureColor(0, 0.5f, 1, 1, 1);
    dp.setTextureScale(0, 2);
    dp.setBaseColor(0.5f, 1, 0.25f, 1);
    drawOne(dp, 1, 0);
    const GLCallRecord* u = gl.last(GLCall::Uniform4f);
    EXPECT_FLOAT_EQ(u->f[0], 1.0f);
    EXPECT_FLOAT_EQ(u->f[1], 0.5f);
    EXPECT_FLOAT_EQ(u->f[2], 2.0f);
    EXPECT_FLOAT_EQ(u->f[3], 0.5f);
}

TEST(DrawParamGL, BaseColourIsClamped) {
    DrawParam_OpenGLES2 dp;
    // The arguments are alpha, red, green, blue. Alpha 2 comes down to 1 and red -1 comes up to 0,
    // while values already within 0 .. 1 pass unchanged.
    dp.setBaseColor(2, -1, 0.5f, 1);
    EXPECT_EQ(dp.getBaseAlpha(), 1.0f);
    EXPECT_EQ(dp.getBaseRed(), 0.0f);
    EXPECT_EQ(dp.getBaseGreen(), 0.5f);
    EXPECT_EQ(dp.getBaseBlue(), 1.0f);
}

TEST(DrawParamGL, TheBlendTable) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    dp.setTexture(0, 5);
    for (const BlendCase& c : kBlendCases) {
        // Packs both keys of the row into one number for the failure message: type 1 reads as 11
        // when premultiplied and as 10 when straight.
        SCOPED_TRACE(c.type * 10 + c.premultiplied);
        dp.setPremultipliedAlpha(c.premultiplied);
        drawOne(dp, 1, c.type);
        // The log is not cleared between rows, so this finds the factors in force even when a draw
        // had no reason to set them again because they equal those of the row before.
        const GLCallRecord* b = gl.last(GLCall::BlendFuncSeparate);
        ASSERT_NE(b, nullptr);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(b->i[k], static_cast<int64_t>(c.f[k]));
    }
}

TEST(DrawParamGL, EveryDrawSetsItsStateAndNothingIsDrawnWithoutOpacityOrTexture) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    dp.setTexture(3, 42);
    dp.setupDraw();
    // Drops the calls made by setupDraw, so that the empty log below and the indices into it
    // concern the draws alone.
    gl.clear();
    drawOne(dp, 0, 0, 3);
    drawOne(dp, -1, 0, 3);
    drawOne(dp, 1, 0, 2);   // no texture registered
    drawOne(dp, 1, 0, 99);  // past the list
    drawOne(dp, 1, 0, -1);
    // The log must be wholly empty: a rejected draw returns before it touches any GL state, for
    // zero and negative opacity as well as for a texture number that is unregistered, too large or
    // negative.
    EXPECT_TRUE(gl.calls().empty());

    dp.setCulling(true);
    drawOne(dp, 1, 0, 3);
    // This is the first draw to get through since the setup, so it sets the full state. The order
    // matters, since the checks below pick their records by position: the vertex pointer comes at
    // index 2, the texture coordinates at 3 and the draw itself at 7.
    const GLCall expected[] = {GLCall::Enable, GLCall::BlendFuncSeparate, GLCall::VertexAttribPointer,
                               GLCall::VertexAttribPointer, GLCall::BindTexture, GLCall::UniformMatrix4fv,
                               GLCall::Uniform4f, GLCall::DrawElements};
    ASSERT_EQ(gl.calls().size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < gl.calls().size(); ++i) EXPECT_EQ(gl.calls()[i].call, expected[i]) << i;
    EXPECT_EQ(gl.calls()[0].i[0], GL_CULL_FACE);
    // Equal addresses show that the caller's arrays go to GL as they are, without a buffer in
    // between, so they must stay valid until the draw call returns.
    EXPECT_EQ(gl.calls()[2].p, kVertices);
    EXPECT_EQ(gl.calls()[2].i[3], 8);  // stride, not normalised
    EXPECT_EQ(gl.calls()[3].p, kUvs);
    EXPECT_EQ(gl.calls()[4].i[1], 42);
    EXPECT_EQ(gl.calls()[5].p, dp.getMatrix());
    EXPECT_EQ(gl.calls()[7].i[1], 3);
    EXPECT_EQ(gl.calls()[7].i[2], GL_UNSIGNED_SHORT);
    // Culling is also part of the remembered state: switching it off after a draw that enabled it
    // makes the next draw issue a Disable.
    dp.setCulling(false);
    drawOne(dp, 1, 0, 3);
    EXPECT_EQ(gl.last(GLCall::Disable)->i[0], GL_CULL_FACE);
}

// Within one setup a draw sets only the state that differs from the draw before (the
// vertex pointers and the draw always); a new setup, after which other drawing may have
// changed anything, sets it all again.
TEST(DrawParamGL, DrawsSetTheStateThatChangedSinceTheLastDrawOfTheSetup) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    dp.setTexture(0, 41);
    dp.setTexture(1, 42);
    // What remains when nothing differs from the draw before: the two pointers and the draw call.
    const std::vector<GLCall> always = {GLCall::VertexAttribPointer, GLCall::VertexAttribPointer, GLCall::DrawElements};
    const std::vector<GLCall> full = {GLCall::Enable,        GLCall::BlendFuncSeparate, GLCall::VertexAttribPointer,
                                      GLCall::VertexAttribPointer, GLCall::BindTexture, GLCall::UniformMatrix4fv,
                                      GLCall::Uniform4f,     GLCall::DrawElements};
    // One draw and the exact calls it should make. The expectation depends on the state the
    // preceding rows left behind, so a row cannot be moved, added or removed without checking the
    // one after it.
    struct Step {
        const char* what;
        bool setup;
        int texture;
        float opacity;
        int type;
        bool matrixMoved;
        std::vector<GLCall> expected;
    };
    // From the second row on, the rows without a setup change at most one input. Going from
    // texture 0 to 1 adds just BindTexture, and going from opacity 1 to 0.5 adds just Uniform4f.
    // The last row repeats the values before it and still expects the full list, because setupDraw
    // forgets what was set.
    const Step steps[] = {
        {"first draw", true, 0, 1, 0, false, full},
        {"the same again", false, 0, 1, 0, false, always},
        {"another texture", false, 1, 1, 0, false,
         {GLCall::VertexAttribPointer, GLCall::VertexAttribPointer, GLCall::BindTexture, GLCall::DrawElements}},
        {"another opacity", false, 1, 0.5f, 0, false,
         {GLCall::VertexAttribPointer, GLCall::VertexAttribPointer, GLCall::Uniform4f, GLCall::DrawElements}},
        {"additive", false, 1, 0.5f, 1, false,
         {GLCall::BlendFuncSeparate, GLCall::VertexAttribPointer, GLCall::VertexAttribPointer, GLCall::DrawElements}},
        {"a moved matrix", false, 1, 0.5f, 1, true,
         {GLCall::VertexAttribPointer, GLCall::VertexAttribPointer, GLCall::UniformMatrix4fv, GLCall::DrawElements}},
        {"a new setup", true, 1, 0.5f, 1, false, full},
    };
    // Culling stays on for the whole test, so Enable shows up in the two rows that follow a setup
    // and in no other.
    dp.setCulling(true);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.setup) dp.setupDraw();
        if (step.matrixMoved) {
            float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            dp.setMatrix(m);
        }
        // Clearing after setupDraw and setMatrix keeps their calls, if they make any, out of the
        // comparison.
        gl.clear();
        drawOne(dp, step.opacity, step.type, step.texture);
        std::vector<GLCall> calls;
        for (const auto& c : gl.calls()) calls.push_back(c.call);
        EXPECT_EQ(calls, step.expected);
    }
}

TEST(DrawParamGL, SetupBuildsTheProgramOnceAndAnisotropyOnlyAboveZero) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    dp.setTexture(0, 5);
    dp.setTexture(1, 6);
    // Neither a negative value nor zero may produce a texture parameter call, although two
    // textures are registered.
    for (int anisotropy : {-1, 0}) {
        dp.setAnisotropy(anisotropy);
        dp.setupDraw();
        EXPECT_EQ(gl.count(GLCall::TexParameterf), 0u);
    }
    EXPECT_EQ(gl.count(GLCall::CreateProgram), 1u);  // built at the first setup only
    // The program is read through a static function, so it belongs to the class and is shared by
    // its objects; 7 is the name it gets under the recorder.
    EXPECT_EQ(DrawParam_OpenGLES2::getShaderProgram(), 7u);
    EXPECT_EQ(gl.last(GLCall::UseProgram)->i[0], 7);
    EXPECT_EQ(gl.last(GLCall::FrontFace)->i[0], GL_CW);
    // Two vertex attributes, enabled again at each of the two setups so far, even though the
    // program was built just once.
    EXPECT_EQ(gl.count(GLCall::EnableVertexAttribArray), 4u);
    dp.setAnisotropy(4);
    dp.setupDraw();
    // One call for each of the two registered textures; the count was still 0 before this setup.
    ASSERT_EQ(gl.count(GLCall::TexParameterf), 2u);
    EXPECT_EQ(gl.last(GLCall::TexParameterf)->f[0], 4.0f);
    EXPECT_EQ(gl.last(GLCall::TexParameterf)->i[0], 0x84FE);

    // A new shader mode deletes the program and the next setup builds the chosen one.
    DrawParam_OpenGLES2::setExtShaderMode(true, false);
    EXPECT_EQ(gl.last(GLCall::DeleteProgram)->i[0], 7);
    dp.setupDraw();
    EXPECT_EQ(gl.count(GLCall::CreateProgram), 2u);
    // The last source handed to GL is the fragment shader's, so this check relies on the vertex
    // shader being sent first. Wrapping one side in std::string compares the text and not the
    // addresses.
    const GLCallRecord* fragment = gl.last(GLCall::ShaderSource);
    EXPECT_EQ(static_cast<const char*>(fragment->p), std::string(DrawParam_OpenGLES2::fragmentShaderSource(true, false)));
    // The shader mode is static too and would carry over into later tests, so it is put back while
    // the recorder is still in place.
    DrawParam_OpenGLES2::setExtShaderMode(false, false);
}

TEST(DrawParamGL, TextureListsGrowToTheNumbersInUse) {
    GLRecorder gl;
    DrawParam_OpenGLES2 dp;
    EXPECT_EQ(dp.getTextureInfoCount(), 32);
    // Number 40 needs 41 entries, and both lists grow to exactly that. The lower number 3 set
    // afterwards changes neither size.
    dp.setTexture(40, 9);
    EXPECT_EQ(dp.getTextureCount(), 41);
    EXPECT_EQ(dp.getTextureInfoCount(), 41);
    dp.setTexture(3, 8);
    EXPECT_EQ(dp.getTextureCount(), 41);
    EXPECT_EQ(dp.getTextureInfoCount(), 41);
    EXPECT_TRUE(dp.enabledTextureInfo(3));
    EXPECT_FALSE(dp.enabledTextureInfo(4));

    const int no = dp.generateModelTextureNo();
    // Numbers for models start at 32, not at the lowest free slot: 0 is free here and is passed
    // over. The lists already reach 40, so nothing has to grow for it.
    EXPECT_EQ(no, 32);
    EXPECT_EQ(dp.getTexture(no), DrawParam_OpenGLES2::RESERVED_TEXTURE);
    EXPECT_FALSE(dp.enabledTextureInfo(no));  // reserved, not drawn until set
    dp.setTexture(no, 77);
    EXPECT_TRUE(dp.enabledTextureInfo(no));
    dp.releaseModelTextureNo(no);
    // Releasing resets the entry to 0, which counts as no texture, so draws with this number are
    // dropped again.
    EXPECT_EQ(dp.getTexture(no), 0u);
    EXPECT_FALSE(dp.enabledTextureInfo(no));

    DrawParam_OpenGLES2 fresh;
    EXPECT_EQ(fresh.generateModelTextureNo(), 32);
    // A number that is reserved but has no texture yet still counts as taken, so the second
    // request moves on to 33.
    EXPECT_EQ(fresh.generateModelTextureNo(), 33);
    fresh.setTexture(33, 1);  // the reserved number takes a texture
    EXPECT_TRUE(fresh.enabledTextureInfo(33));
}

TEST(DrawParamGL, ShaderTexts) {
    // The comparison is exact down to the blanks, so an edit to the shader text has to be made
    // here as well.
    EXPECT_EQ(std::string(DrawParam_OpenGLES2::vertexShaderSource()),
              "attribute vec4 a_position;attribute vec2 a_texCoord;varying vec2 v_texCoord;uniform mat4 "
              "modelViewProjectionMatrix;void main(){gl_Position = modelViewProjectionMatrix * a_position;v_texCoord = "
              "a_texCoord;}");
    EXPECT_EQ(std::string(DrawParam_OpenGLES2::fragmentShaderSource(false, true)),
              "precision mediump float;varying vec2 v_texCoord;uniform sampler2D s_texture0;uniform vec4 baseColor;void "
              "main(){gl_FragColor = texture2D(s_texture0 , v_texCoord) * baseColor;}");
    const std::string premultiplied = DrawParam_OpenGLES2::fragmentShaderSource(true, true);
    const std::string straight = DrawParam_OpenGLES2::fragmentShaderSource(true, false);
    for (const std::string* s : {&premultiplied, &straight}) {
        // With a start position of 0, rfind can match just at the beginning, so this tests for a
        // prefix. GLSL wants the extension directive ahead of any other code, which is why its
        // position is checked and not merely its presence.
        EXPECT_EQ(s->rfind("#extension GL_NV_shader_framebuffer_fetch : enable\nprecision mediump float;", 0), 0u);
        EXPECT_NE(s->find("uniform sampler2D s_texture0;uniform vec4 baseColor;"), std::string::npos);
        EXPECT_NE(s->find("texture2D(s_texture0 , v_texCoord) * baseColor"), std::string::npos);
        EXPECT_NE(s->find("Cs.a = Cs.a + gl_LastFragColor.a*(1.0-As);"), std::string::npos);
        EXPECT_NE(s->find("gl_FragColor = Cs ;"), std::string::npos);
    }
    // p adds the source colour as it is, since premultiplied colour already contains its alpha; q
    // multiplies by As first. Finding q in the premultiplied text would mean that alpha is applied
    // twice, which darkens translucent edges. The alpha line checked above is the same for both.
    for (const char* c : {"r", "g", "b"}) {
        const std::string p = std::string("Cs.") + c + " = Cs." + c + " + gl_LastFragColor." + c + "*(1.0-As);";
        const std::string q = std::string("Cs.") + c + " = Cs." + c + "*As + gl_LastFragColor." + c + "*(1.0-As);";
        EXPECT_NE(premultiplied.find(p), std::string::npos) << p;
        EXPECT_NE(straight.find(q), std::string::npos) << q;
        EXPECT_EQ(premultiplied.find(q), std::string::npos);
    }
}

TEST(DrawParamGL, AFailedShaderBuildIsReportedAndNotRetried) {
    GLRecorder gl;
    // A copy of the recorder's table with one entry replaced: calls are still recorded, but each
    // shader reports that it did not compile.
    GLApi failing = GLApi::current();
    failing.getShaderiv = [](GLuint, GLenum, GLint* status) { *status = GL_FALSE; };
    GLApi::install(&failing);
    LogCapture log;
    DrawParam_OpenGLES2 dp;
    dp.setupDraw();
    dp.setupDraw();
    EXPECT_TRUE(log.contains("Vertex shader compile error!"));
    EXPECT_EQ(DrawParam_OpenGLES2::getShaderProgram(), 0u);
    // The count is 1 although the build failed, and a second attempt at the second setup would
    // raise it to 2.
    EXPECT_EQ(gl.count(GLCall::CreateProgram), 1u);
    EXPECT_EQ(gl.count(GLCall::EnableVertexAttribArray), 0u);  // no locations
}

TEST(DrawParamGL, AModelDrawIssuesOneSetupAndOneDrawPerVisibleMesh) {
    fixture::ModelDesc d;
    d.parts = {{"PARTS", true, false, {},
                {quadMesh("A", "DST_BASE", 0, 0, 1, 1), quadMesh("B", "DST_BASE", 0, 0, 1, 1)}},
               {"PARTS_HIDDEN", false, false, {}, {quadMesh("C", "DST_BASE", 0, 0, 1, 1)}}};
    ModelPtr model = loadDesc(d);
    ASSERT_NE(model, nullptr);
    GLRecorder gl;
    // Both visible meshes draw with texture number 0. Without this registration their draws would
    // be dropped and the count below would be 0.
    model->setTexture(0, 3);
    model->update();
    model->draw();
    EXPECT_EQ(gl.count(GLCall::UseProgram), 1u);
    EXPECT_EQ(gl.count(GLCall::DrawElements), 2u);  // the hidden group draws nothing
}
