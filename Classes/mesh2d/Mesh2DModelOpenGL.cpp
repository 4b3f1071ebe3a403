/*
 * Pairs a model with the OpenGL ES 2 draw parameters it creates and owns, and forwards drawing,
 * texture, matrix and colour calls to them. The loaders hand out a model only when loading
 * succeeded; a load error is stored through Mesh2D::setError and the half-built model is deleted.
 */
#include "Mesh2DModelOpenGL.h"

#include "Mesh2D.h"
#include "graphics/DrawParam_OpenGLES2.h"
#include "memory/UtMemory.h"
#include "model/ModelContext.h"

namespace mesh2d {

Mesh2DModelOpenGL::Mesh2DModelOpenGL() { drawParam = new (UtMemory::tmpMemoryParam) DrawParam_OpenGLES2(); }

// Runs before the base destructor, so drawParam is gone when the context is deleted; by then
// getDrawParam resolves to the base version, which returns null.
Mesh2DModelOpenGL::~Mesh2DModelOpenGL() { delete drawParam; }

Mesh2DModelOpenGL* Mesh2DModelOpenGL::loadModel(const void* bytes, int length) {
    Mesh2DModelOpenGL* model = new (UtMemory::tmpMemoryParam) Mesh2DModelOpenGL();
    if (!model) return nullptr;
    const int result = loadModel_exe(model, bytes, length);
    if (result != 0) {
        // Success does not clear the stored code, so an earlier failure stays until getError reads
        // it.
        Mesh2D::setError(static_cast<unsigned int>(result));
        delete model;
        return nullptr;
    }
    return model;
}

Mesh2DModelOpenGL* Mesh2DModelOpenGL::loadModel(const LDString& path) {
    Mesh2DModelOpenGL* model = new (UtMemory::tmpMemoryParam) Mesh2DModelOpenGL();
    if (!model) return nullptr;
    const int result = loadModel_exe(model, path);
    if (result != 0) {
        Mesh2D::setError(static_cast<unsigned int>(result));
        delete model;
        return nullptr;
    }
    // The caller owns the returned model and has to delete it.
    return model;
}

void Mesh2DModelOpenGL::draw() {
    if (modelContext && drawParam) modelContext->draw(*drawParam);
}

int Mesh2DModelOpenGL::generateModelTextureNo() { return drawParam ? drawParam->generateModelTextureNo() : -1; }

void Mesh2DModelOpenGL::releaseModelTextureNo(int no) {
    if (drawParam) drawParam->releaseModelTextureNo(no);
}

DrawParam* Mesh2DModelOpenGL::getDrawParam() { return drawParam; }

void Mesh2DModelOpenGL::setTexture(int textureNo, unsigned int glTexture) {
    if (drawParam) drawParam->setTexture(textureNo, glTexture);
}

void Mesh2DModelOpenGL::setMatrix(const float m[16]) {
    if (drawParam) drawParam->setMatrix(m);
}

void Mesh2DModelOpenGL::setTextureColor(int textureNo, float r, float g, float b, float a) {
    if (drawParam) drawParam->setTextureColor(textureNo, r, g, b, a);
}

}  // namespace mesh2d
