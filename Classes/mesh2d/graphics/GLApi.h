// The GL entry points the model drawing calls, as one table of function pointers. The
// table starts on the real OpenGL ES 2.0 functions; a benchmark or test can install a
// table of its own (for instance one that records the calls instead of making them), so
// that the drawing's own CPU work can be measured without a GPU or rasteriser.
#pragma once

#include <GLES2/gl2.h>

namespace mesh2d {

struct GLApi {
    // Drawing state.
    void (*enable)(GLenum cap);
    void (*disable)(GLenum cap);
    GLboolean (*isEnabled)(GLenum cap);
    void (*frontFace)(GLenum mode);
    void (*colorMask)(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    void (*blendFuncSeparate)(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
    void (*bindBuffer)(GLenum target, GLuint buffer);
    void (*useProgram)(GLuint program);
    void (*enableVertexAttribArray)(GLuint index);
    void (*disableVertexAttribArray)(GLuint index);
    void (*vertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer);
    void (*activeTexture)(GLenum texture);
    void (*bindTexture)(GLenum target, GLuint texture);
    void (*texParameterf)(GLenum target, GLenum pname, GLfloat param);
    void (*uniform1i)(GLint location, GLint v0);
    void (*uniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3);
    void (*uniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value);
    void (*drawElements)(GLenum mode, GLsizei count, GLenum type, const void* indices);

    // State queries.
    void (*getIntegerv)(GLenum pname, GLint* data);
    void (*getBooleanv)(GLenum pname, GLboolean* data);
    void (*getVertexAttribiv)(GLuint index, GLenum pname, GLint* params);

    // Shader building.
    GLuint (*createProgram)();
    void (*deleteProgram)(GLuint program);
    GLuint (*createShader)(GLenum type);
    void (*deleteShader)(GLuint shader);
    void (*shaderSource)(GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length);
    void (*compileShader)(GLuint shader);
    void (*getShaderiv)(GLuint shader, GLenum pname, GLint* params);
    void (*attachShader)(GLuint program, GLuint shader);
    void (*detachShader)(GLuint program, GLuint shader);
    void (*linkProgram)(GLuint program);
    void (*getProgramiv)(GLuint program, GLenum pname, GLint* params);
    GLint (*getAttribLocation)(GLuint program, const GLchar* name);
    GLint (*getUniformLocation)(GLuint program, const GLchar* name);

    // The table in use.
    static const GLApi& current() { return *active; }
    // The table of the real GL functions.
    static const GLApi& real();
    // Installs a table (kept by pointer; it must outlive its use); null restores the real one.
    static void install(const GLApi* api);

private:
    static const GLApi* active;
};

}  // namespace mesh2d
