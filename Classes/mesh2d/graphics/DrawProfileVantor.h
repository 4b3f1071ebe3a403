// The GL state guard around a model draw inside the engine's render pass: preDraw saves
// the state the engine relies on into one process-wide record, postDraw restores it.
// Calls alternate preDraw, postDraw and do not nest.
//
// Saved and restored: the program; the array and element array buffer bindings; the 2D
// texture bindings of units 1 and 0 and the active unit; the enabled state of vertex
// attributes 0 to 3; GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_CULL_FACE and
// GL_BLEND; the colour mask. Not saved: the blend function, the front face, attribute
// pointers, uniforms and texture parameters.
#pragma once

#include <GLES2/gl2.h>

namespace mesh2d {

class DrawProfileVantor {
public:
    struct State {
        GLint arrayBuffer = 0;
        GLint elementArrayBuffer = 0;
        GLint program = 0;
        GLint activeTexture = GL_TEXTURE0;
        GLint texture1 = 0;
        GLint texture0 = 0;
        GLint attribEnabled[4] = {0, 0, 0, 0};
        GLboolean scissorTest = GL_FALSE;
        GLboolean stencilTest = GL_FALSE;
        GLboolean depthTest = GL_FALSE;
        GLboolean cullFace = GL_FALSE;
        GLboolean blend = GL_FALSE;
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    };

    static void preDraw();
    // Restores the record of the last preDraw; without one it does nothing.
    static void postDraw();

    static const State& getSavedState() { return saved; }
    static bool hasSavedState() { return haveSaved; }
    // Forgets the record (a new GL context).
    static void reset_notForClientCall() { haveSaved = false; }

private:
    static State saved;
    static bool haveSaved;
};

}  // namespace mesh2d
