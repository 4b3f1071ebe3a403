/*
 * Brackets foreign drawing with a snapshot of GL state: preDraw queries the state into a single
 * static record and postDraw writes it back. A flag marks the record as pending, so postDraw acts
 * once for each preDraw. Both need the same GL context current, because the record holds object
 * names of that context.
 */
#include "graphics/DrawProfileVantor.h"

#include "graphics/GLApi.h"

namespace mesh2d {

DrawProfileVantor::State DrawProfileVantor::saved;
bool DrawProfileVantor::haveSaved = false;

namespace {

void setCapability(const GLApi& gl, GLenum cap, GLboolean on) {
    if (on) {
        gl.enable(cap);
    } else {
        gl.disable(cap);
    }
}

}  // namespace

void DrawProfileVantor::preDraw() {
    const GLApi& gl = GLApi::current();
    State& s = saved;
    gl.getIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    gl.getIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &s.elementArrayBuffer);
    gl.getIntegerv(GL_CURRENT_PROGRAM, &s.program);
    // The active unit must be read before the next line changes it.
    gl.getIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    // The 2D binding query answers for the active unit only, so each unit is made active before it
    // is asked.
    gl.activeTexture(GL_TEXTURE1);
    gl.getIntegerv(GL_TEXTURE_BINDING_2D, &s.texture1);
    gl.activeTexture(GL_TEXTURE0);
    gl.getIntegerv(GL_TEXTURE_BINDING_2D, &s.texture0);
    for (GLuint i = 0; i < 4; ++i) gl.getVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &s.attribEnabled[i]);
    s.scissorTest = gl.isEnabled(GL_SCISSOR_TEST);
    s.stencilTest = gl.isEnabled(GL_STENCIL_TEST);
    s.depthTest = gl.isEnabled(GL_DEPTH_TEST);
    s.cullFace = gl.isEnabled(GL_CULL_FACE);
    s.blend = gl.isEnabled(GL_BLEND);
    gl.getBooleanv(GL_COLOR_WRITEMASK, s.colorMask);
    haveSaved = true;
}

void DrawProfileVantor::postDraw() {
    // Without this check a stray postDraw would apply an old or default record over live state.
    if (!haveSaved) return;
    haveSaved = false;
    const GLApi& gl = GLApi::current();
    const State& s = saved;
    gl.useProgram(static_cast<GLuint>(s.program));
    for (GLuint i = 0; i < 4; ++i) {
        if (s.attribEnabled[i]) {
            gl.enableVertexAttribArray(i);
        } else {
            gl.disableVertexAttribArray(i);
        }
    }
    setCapability(gl, GL_SCISSOR_TEST, s.scissorTest);
    setCapability(gl, GL_STENCIL_TEST, s.stencilTest);
    setCapability(gl, GL_DEPTH_TEST, s.depthTest);
    setCapability(gl, GL_CULL_FACE, s.cullFace);
    setCapability(gl, GL_BLEND, s.blend);
    gl.colorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    gl.bindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(s.elementArrayBuffer));
    // Binding a texture also acts on the active unit, so both units are restored first and the
    // saved active unit is set last.
    gl.activeTexture(GL_TEXTURE1);
    gl.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture1));
    gl.activeTexture(GL_TEXTURE0);
    gl.bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture0));
    gl.activeTexture(static_cast<GLenum>(s.activeTexture));
}

}  // namespace mesh2d
