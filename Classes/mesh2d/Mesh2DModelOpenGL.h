// The drawable model: a model with its GLES2 draw parameters.
#pragma once

#include "AMesh2DModel.h"

namespace mesh2d {

class DrawParam_OpenGLES2;

class Mesh2DModelOpenGL : public AMesh2DModel {
public:
    Mesh2DModelOpenGL();
    ~Mesh2DModelOpenGL() override;

    // A model from a model file's bytes (not kept), or null with the code left in
    // Mesh2D::getError(). The caller owns the model.
    static Mesh2DModelOpenGL* loadModel(const void* bytes, int length);
    static Mesh2DModelOpenGL* loadModel(const LDString& path);

    void draw() override;
    int generateModelTextureNo() override;
    void releaseModelTextureNo(int no) override;
    DrawParam* getDrawParam() override;
    DrawParam_OpenGLES2* getDrawParamGL() { return drawParam; }

    // Registers a GL texture under a texture number; the texture stays the caller's.
    void setTexture(int textureNo, unsigned int glTexture);
    // The model-view-projection matrix, 16 floats column-major, copied unchanged.
    void setMatrix(const float m[16]);
    void setTextureColor(int textureNo, float r, float g, float b, float a);

private:
    DrawParam_OpenGLES2* drawParam;
};

}  // namespace mesh2d
