/*
 * Draws textured triangle meshes through the GL function table, with one shader program shared by
 * all instances. setupDraw must run before a batch of drawTexture calls: it builds the program if
 * one is due, sets the fixed GL state and clears the record of what earlier draws set. Each
 * drawTexture then compares culling, blending, texture, matrix and colour with that record and
 * sends only the differences. Texture names sit in a list owned by the instance, with colour
 * settings at the same index in a second list. The program, its locations and the shader choice
 * are static, so changing them affects every instance.
 */
#include "graphics/DrawParam_OpenGLES2.h"

#include <climits>
#include <cstring>

#include "graphics/GLApi.h"
#include "memory/UtMemory.h"
#include "util/UtDebug.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
// The plain ES 2.0 header need not define this extension token, so the value is supplied here when
// it is absent.
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

namespace mesh2d {

// 0 means that no program exists, either because none was built yet or because the build failed.
GLuint DrawParam_OpenGLES2::shaderProgram = 0;
bool DrawParam_OpenGLES2::extMode = false;
bool DrawParam_OpenGLES2::extPAMode = false;
// True asks the next setupDraw to build the program; it is cleared before the attempt.
bool DrawParam_OpenGLES2::firstDraw = true;
// -1 is GL's own answer for a name that is not active in the program, so it also serves as the
// unset value for all five locations.
GLint DrawParam_OpenGLES2::locPosition = -1;
GLint DrawParam_OpenGLES2::locTexCoord = -1;
GLint DrawParam_OpenGLES2::locMatrix = -1;
GLint DrawParam_OpenGLES2::locBaseColor = -1;
GLint DrawParam_OpenGLES2::locTexture0 = -1;

namespace {

// The attribute and uniform names here and in the fragment shaders must match the strings that
// initShader looks up.
const char kVertexShader[] =
    "attribute vec4 a_position;attribute vec2 a_texCoord;varying vec2 v_texCoord;uniform mat4 "
    "modelViewProjectionMatrix;void main(){gl_Position = modelViewProjectionMatrix * a_position;v_texCoord = "
    "a_texCoord;}";

const char kFragmentShader[] =
    "precision mediump float;varying vec2 v_texCoord;uniform sampler2D s_texture0;uniform vec4 baseColor;void "
    "main(){gl_FragColor = texture2D(s_texture0 , v_texCoord) * baseColor;}";

// Opens main and leaves it open, so each text that follows must close the brace. The extension
// directive needs its own line, hence the line break inside the string. As is taken before any
// component of Cs changes, so the later blend lines all use the source alpha.
#define QM_FETCH_HEAD                                                                                           \
    "#extension GL_NV_shader_framebuffer_fetch : enable\n"                                                    \
    "precision mediump float;varying vec2 v_texCoord;uniform sampler2D s_texture0;uniform vec4 baseColor;void " \
    "main(){vec4 Cs = texture2D(s_texture0 , v_texCoord) * baseColor;float As = Cs.a;"

// Premultiplied: every component becomes Cs + D (1 - As).
const char kFragmentShaderFetchPremultiplied[] = QM_FETCH_HEAD
    "Cs.r = Cs.r + gl_LastFragColor.r*(1.0-As);"
    "Cs.g = Cs.g + gl_LastFragColor.g*(1.0-As);"
    "Cs.b = Cs.b + gl_LastFragColor.b*(1.0-As);"
    "Cs.a = Cs.a + gl_LastFragColor.a*(1.0-As);"
    "gl_FragColor = Cs ;}";

// Straight: colour Cs As + D (1 - As), alpha Cs.a + D.a (1 - As).
const char kFragmentShaderFetchStraight[] = QM_FETCH_HEAD
    "Cs.r = Cs.r*As + gl_LastFragColor.r*(1.0-As);"
    "Cs.g = Cs.g*As + gl_LastFragColor.g*(1.0-As);"
    "Cs.b = Cs.b*As + gl_LastFragColor.b*(1.0-As);"
    "Cs.a = Cs.a + gl_LastFragColor.a*(1.0-As);"
    "gl_FragColor = Cs ;}";

#undef QM_FETCH_HEAD

}  // namespace

const char* DrawParam_OpenGLES2::vertexShaderSource() { return kVertexShader; }

// extPA counts only together with ext: with ext false the plain shader is returned whatever extPA
// says.
const char* DrawParam_OpenGLES2::fragmentShaderSource(bool ext, bool extPA) {
    if (ext && extPA) return kFragmentShaderFetchPremultiplied;
    if (ext) return kFragmentShaderFetchStraight;
    return kFragmentShader;
}

// Frees only the list; the GL textures named in it are not deleted.
DrawParam_OpenGLES2::~DrawParam_OpenGLES2() { delete textures; }

// Needs the GL context of the current program, because the old program is deleted at once while
// the new one waits for the next setupDraw.
void DrawParam_OpenGLES2::setExtShaderMode(bool ext, bool extPA) {
    extMode = ext;
    extPAMode = extPA;
    disposeShader();
    firstDraw = true;
}

void DrawParam_OpenGLES2::disposeShader() {
    if (shaderProgram) GLApi::current().deleteProgram(shaderProgram);
    shaderProgram = 0;
}

// The program name must be dropped before the next initShader, which starts with disposeShader. A
// name kept from the lost context could there delete an unrelated program that has the same number
// in the new one.
void DrawParam_OpenGLES2::contextLost_notForClientCall() {
    shaderProgram = 0;
    firstDraw = true;
    locPosition = locTexCoord = locMatrix = locBaseColor = locTexture0 = -1;
}

void DrawParam_OpenGLES2::resetForTest() {
    extMode = false;
    extPAMode = false;
    contextLost_notForClientCall();
}

// Disposing first means a repeated call replaces the program instead of leaking it.
void DrawParam_OpenGLES2::initShader() {
    disposeShader();
    const GLApi& gl = GLApi::current();
    shaderProgram = UtOpenGLES2::loadShaders(kVertexShader, fragmentShaderSource(extMode, extPAMode));
    if (!shaderProgram) {
        // Locations of the previous program must not outlive it. With -1, setupDraw and
        // drawTexture skip the attribute calls, and GL silently ignores uniform calls.
        locPosition = locTexCoord = locMatrix = locBaseColor = locTexture0 = -1;
        return;
    }
    locPosition = gl.getAttribLocation(shaderProgram, "a_position");
    locTexCoord = gl.getAttribLocation(shaderProgram, "a_texCoord");
    locMatrix = gl.getUniformLocation(shaderProgram, "modelViewProjectionMatrix");
    locBaseColor = gl.getUniformLocation(shaderProgram, "baseColor");
    locTexture0 = gl.getUniformLocation(shaderProgram, "s_texture0");
}

void DrawParam_OpenGLES2::setupDraw() {
    if (firstDraw) {
        firstDraw = false;
        initShader();  // a failed build is not retried
    }
    // The state below is set unconditionally, since code running between two model draws may have
    // changed any of it.
    const GLApi& gl = GLApi::current();
    gl.disable(GL_SCISSOR_TEST);
    gl.disable(GL_STENCIL_TEST);
    gl.disable(GL_DEPTH_TEST);
    // Clockwise triangles count as front faces; this matters only for meshes drawn with culling
    // on.
    gl.frontFace(GL_CW);
    gl.enable(GL_BLEND);
    gl.colorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // drawTexture passes client memory addresses for indices and vertices. With a buffer bound, GL
    // would take those addresses as offsets into the buffer.
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl.bindBuffer(GL_ARRAY_BUFFER, 0);

    gl.useProgram(shaderProgram);
    if (locPosition >= 0) gl.enableVertexAttribArray(static_cast<GLuint>(locPosition));
    if (locTexCoord >= 0) gl.enableVertexAttribArray(static_cast<GLuint>(locTexCoord));
    // The sampler reads unit 0, and unit 0 stays active so that the later bindTexture calls reach
    // it.
    gl.activeTexture(GL_TEXTURE0);
    gl.uniform1i(locTexture0, 0);

    // Anisotropy is a parameter of the texture object, so each listed texture has to be bound in
    // turn to receive it. This leaves the last one bound, which is one reason the record is
    // cleared afterwards.
    if (anisotropy > 0 && textures) {
        for (unsigned int texture : *textures) {
            gl.bindTexture(GL_TEXTURE_2D, texture);
            gl.texParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLfloat>(anisotropy));
        }
    }
    // In the cleared record cullFace and blend are -1, which matches no real value, and the set
    // flags are false, so the first mesh sends everything.
    drawn = DrawnState{};
}

void DrawParam_OpenGLES2::drawTexture(int no, int indexCount, int vertexCount, unsigned short* indices, float* vertices,
                                      float* uvs, float opacity, int colorCompositionType) {
    (void)vertexCount;
    // Written as a negated comparison so that a NaN opacity is rejected along with zero and
    // negative values.
    if (!(opacity > 0.0f) || !enabledTextureInfo(no) || !textures || no >= textures->size()) return;
    const GLApi& gl = GLApi::current();

    if (drawn.cullFace != (culling ? 1 : 0)) {
        drawn.cullFace = culling ? 1 : 0;
        if (culling) {
            gl.enable(GL_CULL_FACE);
        } else {
            gl.disable(GL_CULL_FACE);
        }
    }

    // Folds composition and alpha mode into one key from 0 to 5: multiplicative with premultiplied
    // alpha gives 2 * 2 + 1 = 5. An unknown composition such as 7 counts as 0, in line with the
    // default branch of the switch.
    const int blend = (colorCompositionType == 1 || colorCompositionType == 2 ? colorCompositionType : 0) * 2 +
                      (premultipliedAlpha ? 1 : 0);
    if (drawn.blend != blend) {
        drawn.blend = blend;
        switch (colorCompositionType) {
            case 1:  // additive
                // Adds source colour times source alpha to the destination. The factors GL_ZERO,
                // GL_ONE leave the destination alpha as it was.
                gl.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case 2:  // multiplicative
                if (premultipliedAlpha) {
                    // Gives S * D + D * (1 - A). With S 0.4, D 0.8 and A 0.5 that is 0.32 + 0.4 =
                    // 0.72, so a more transparent source darkens less.
                    gl.blendFuncSeparate(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
                } else {
                    // Multiplies the destination colour by the source colour and keeps the
                    // destination alpha.
                    gl.blendFuncSeparate(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
                }
                break;
            default:  // normal
                if (premultipliedAlpha) {
                    // The source colour already contains its alpha, so its factor is one: 0.4 at
                    // alpha 0.5 over 0.8 gives 0.4 + 0.4 = 0.8.
                    gl.blendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                } else {
                    gl.blendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                }
                break;
        }
    }

    // The stride of 8 bytes is one pair of floats. GL fills in z = 0 and w = 1 for the vec4
    // position. Only the address is recorded here, so both arrays must stay valid until
    // drawElements has read them.
    if (locPosition >= 0) gl.vertexAttribPointer(static_cast<GLuint>(locPosition), 2, GL_FLOAT, GL_FALSE, 8, vertices);
    if (locTexCoord >= 0) gl.vertexAttribPointer(static_cast<GLuint>(locTexCoord), 2, GL_FLOAT, GL_FALSE, 8, uvs);

    const GLuint texture = (*textures)[no];
    // The separate flag is needed because 0 is also a possible texture name and cannot stand for
    // "nothing bound yet".
    if (!drawn.textureSet || drawn.texture != texture) {
        drawn.textureSet = true;
        drawn.texture = texture;
        gl.bindTexture(GL_TEXTURE_2D, texture);
    }
    // A uniform keeps its value in the program between draws, so an unchanged matrix need not be
    // sent. The comparison is bytewise: 0.0 and -0.0 count as different, which costs only an extra
    // upload.
    if (!drawn.matrixSet || std::memcmp(drawn.matrix, matrix, sizeof matrix) != 0) {
        drawn.matrixSet = true;
        std::memcpy(drawn.matrix, matrix, sizeof matrix);
        gl.uniformMatrix4fv(locMatrix, 1, GL_FALSE, matrix);
    }

    const TextureInfo* info = (*textureInfoList)[no];
    float r = info->scale * info->r * baseRed;
    float g = info->scale * info->g * baseGreen;
    float b = info->scale * info->b * baseBlue;
    const float a = opacity * baseAlpha;
    // Premultiplied colour has to fade together with alpha. With scale 1, red 0.8, baseRed 0.5 and
    // opacity 0.5, red is 0.4 and becomes 0.2 here.
    if (premultipliedAlpha) {
        r *= opacity;
        g *= opacity;
        b *= opacity;
    }
    const float color[4] = {r, g, b, a};
    if (!drawn.colorSet || std::memcmp(drawn.color, color, sizeof color) != 0) {
        drawn.colorSet = true;
        std::memcpy(drawn.color, color, sizeof color);
        gl.uniform4f(locBaseColor, r, g, b, a);
    }
    // indexCount counts indices, not triangles: two triangles need 6.
    gl.drawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices);
}

void DrawParam_OpenGLES2::setTexture(int no, unsigned int glTexture) {
    // INT_MAX is refused because no + 1, used as the list size below, would overflow.
    if (no < 0 || no == INT_MAX) return;
    if (!textures) {
        textures = new (UtMemory::tmpMemoryParam) LDVector<unsigned int>(UtMemory::tmpMemoryParam);
        if (!textures) return;
    }
    if (textures->size() < no + 1) {
        textures->updateSize(no + 1, 0u);
        if (textureInfoList) {
            // The info list can be longer than the new size, and it holds owning pointers, so the
            // entries about to be cut off are deleted first. With no = 2 and five infos, entries 4
            // and 3 go.
            for (int i = textureInfoList->size() - 1; i >= no + 1; --i) delete (*textureInfoList)[i];
            textureInfoList->updateSize(no + 1, nullptr);
        }
    }
    // The info list may be shorter when numbers were handed out without a texture.
    if (textureInfoList && textureInfoList->size() < no + 1) textureInfoList->updateSize(no + 1, nullptr);
    // Sizes are checked again because growing may have failed; the texture is stored only if both
    // lists have a slot for it.
    if (textures->size() < no + 1 || !textureInfoList || textureInfoList->size() < no + 1) return;
    (*textures)[no] = glTexture;
    // Registering a number again also discards its earlier colour settings.
    delete (*textureInfoList)[no];
    (*textureInfoList)[no] = new (UtMemory::tmpMemoryParam) TextureInfo();
}

// Returns 0 for a number outside the list, and RESERVED_TEXTURE for one handed out but not yet
// given a texture.
unsigned int DrawParam_OpenGLES2::getTexture(int no) const {
    return textures && no >= 0 && no < textures->size() ? (*textures)[no] : 0;
}

// Numbers below fixedTextureCount are never handed out. The chosen slot is marked at once, so a
// second call before setTexture cannot return the same number.
int DrawParam_OpenGLES2::generateModelTextureNo() {
    if (!textures) {
        textures = new (UtMemory::tmpMemoryParam) LDVector<unsigned int>(UtMemory::tmpMemoryParam);
        if (!textures) return -1;
    }
    for (int i = fixedTextureCount; i < textures->size(); ++i) {
        if ((*textures)[i] == 0) {
            (*textures)[i] = RESERVED_TEXTURE;
            return i;
        }
    }
    // None free: grow to twice the size, at least past the fixed numbers.
    const int old = textures->size();
    // The first new number is the old end of the list or fixedTextureCount, whichever is larger.
    // An old size of 4 with 2 fixed gives number 4 and size 8; with 8 fixed it gives number 8 and
    // size 9, as doubling alone would reach only 8.
    const int first = old > fixedTextureCount ? old : fixedTextureCount;
    int grown = old * 2;
    if (grown < first + 1) grown = first + 1;
    textures->updateSize(grown, 0u);
    // Growth failed, so there is no slot to mark and the caller gets -1.
    if (textures->size() <= first) return -1;
    (*textures)[first] = RESERVED_TEXTURE;
    return first;
}

void DrawParam_OpenGLES2::releaseModelTextureNo(int no) {
    // Unknown numbers are ignored, so the -1 of a failed generateModelTextureNo may be passed in.
    if (!textures || no < 0 || no >= textures->size()) return;
    (*textures)[no] = 0;
    // The colour settings go with the number, so its next user does not inherit them. The GL
    // texture itself is not deleted.
    if (textureInfoList && no < textureInfoList->size()) {
        delete (*textureInfoList)[no];
        (*textureInfoList)[no] = nullptr;
    }
}

// ---------------------------------------------------------------- UtOpenGLES2

GLuint UtOpenGLES2::compileShader(GLenum type, const char* source) {
    const GLApi& gl = GLApi::current();
    GLuint shader = gl.createShader(type);
    if (!shader) return 0;
    // A null length array tells GL that the source ends at its terminating zero.
    gl.shaderSource(shader, 1, &source, nullptr);
    gl.compileShader(shader);
    GLint status = GL_FALSE;
    gl.getShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status != GL_TRUE) {
        gl.deleteShader(shader);
        return 0;
    }
    return shader;
}

// Each failure exit deletes whatever was created up to that point, so a return of 0 leaves no GL
// objects behind.
GLuint UtOpenGLES2::loadShaders(const char* vertexSource, const char* fragmentSource) {
    const GLApi& gl = GLApi::current();
    GLuint program = gl.createProgram();
    if (!program) return 0;
    GLuint vertex = compileShader(GL_VERTEX_SHADER, vertexSource);
    if (!vertex) {
        UtDebug::println("Vertex shader compile error!");
        gl.deleteProgram(program);
        return 0;
    }
    GLuint fragment = compileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fragment) {
        UtDebug::println("Fragment shader compile error!");
        gl.deleteShader(vertex);
        gl.deleteProgram(program);
        return 0;
    }
    gl.attachShader(program, vertex);
    gl.attachShader(program, fragment);
    gl.linkProgram(program);
    GLint linked = GL_FALSE;
    gl.getProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        UtDebug::println("Failed to link program: %d", static_cast<int>(program));
        // The shaders are still attached here, so GL only marks them for deletion and frees them
        // together with the program.
        gl.deleteShader(vertex);
        gl.deleteShader(fragment);
        gl.deleteProgram(program);
        return 0;
    }
    // A linked program no longer needs its shader objects; detaching lets the deletes free them
    // now instead of when the program goes.
    gl.detachShader(program, vertex);
    gl.deleteShader(vertex);
    gl.detachShader(program, fragment);
    gl.deleteShader(fragment);
    return program;
}

}  // namespace mesh2d
