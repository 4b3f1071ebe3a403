// The GLES2 renderer of the model: GL texture names by texture number, one shader program
// shared by every model, and the GL calls of a model draw.
#pragma once

#include <GLES2/gl2.h>

#include "graphics/DrawParam.h"

namespace mesh2d {

class DrawParam_OpenGLES2 : public DrawParam {
public:
    // Marks a texture number handed out by generateModelTextureNo.
    static constexpr unsigned int RESERVED_TEXTURE = 9999;

    DrawParam_OpenGLES2() {}
    ~DrawParam_OpenGLES2() override;

    // Builds the program on the first model draw of the process (or of a GL context), then
    // sets the GL state every model draw starts from.
    void setupDraw() override;
    void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indices, float* vertices, float* uvs,
                     float opacity, int colorCompositionType) override;
    int generateModelTextureNo() override;
    void releaseModelTextureNo(int no) override;

    // Registers a GL texture name under a texture number with default colour settings.
    // The texture stays the caller's.
    void setTexture(int no, unsigned int glTexture);
    unsigned int getTexture(int no) const;
    int getTextureCount() const { return textures ? textures->size() : 0; }

    // Chooses the framebuffer-fetch fragment shaders (premultiplied or straight alpha).
    // Deletes the current program; the next model draw builds one with the new choice.
    static void setExtShaderMode(bool extMode, bool extPAMode);
    static bool isExtShaderMode() { return extMode; }
    static bool isExtPAShaderMode() { return extPAMode; }
    // Builds the program from the vertex shader and the chosen fragment shader, and looks
    // up its attribute and uniform locations.
    static void initShader();
    // Deletes the program (in the current GL context).
    static void disposeShader();
    // The GL context went away: forgets the program without GL calls, so that the next
    // model draw builds it anew in the next context.
    static void contextLost_notForClientCall();
    // Back to the state of a new process: both switches off, no program (tests).
    static void resetForTest();
    static GLuint getShaderProgram() { return shaderProgram; }

    // The shader texts.
    static const char* vertexShaderSource();
    static const char* fragmentShaderSource(bool extMode, bool extPAMode);

private:
    LDVector<unsigned int>* textures = nullptr;

    // The state the draws since the last setupDraw have set. Nothing else draws between two
    // meshes of a model, so a mesh sets only what differs from the mesh before it; setupDraw
    // forgets it all, since other drawing may have run since.
    struct DrawnState {
        int cullFace = -1;  // 0 off, 1 on
        int blend = -1;     // colour composition * 2 + premultiplied
        bool textureSet = false;
        GLuint texture = 0;
        bool matrixSet = false;
        float matrix[16] = {};
        bool colorSet = false;
        float color[4] = {};
    };
    DrawnState drawn;

    static GLuint shaderProgram;
    static bool extMode;
    static bool extPAMode;
    static bool firstDraw;
    static GLint locPosition;
    static GLint locTexCoord;
    static GLint locMatrix;
    static GLint locBaseColor;
    static GLint locTexture0;
};

// Shader building.
class UtOpenGLES2 {
public:
    // A linked program, or 0 after the compile or link message.
    static GLuint loadShaders(const char* vertexSource, const char* fragmentSource);
    // A compiled shader, or 0 (the shader deleted) when it does not compile.
    static GLuint compileShader(GLenum type, const char* source);
};

}  // namespace mesh2d
