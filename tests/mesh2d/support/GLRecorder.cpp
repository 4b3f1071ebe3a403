#include "support/GLRecorder.h"

#include "graphics/DrawParam_OpenGLES2.h"

namespace mesh2d {
namespace testsupport {

GLRecorder* GLRecorder::active = nullptr;

namespace {

GLRecorder& rec() { return *GLRecorder::active; }

}  // namespace

// Calls are counted even with recording off, so callCount can exceed the number of records. Only
// the address p is kept: what it points to may have changed or gone by the time a test looks.
void GLRecorder::add(GLCall call, int64_t a, int64_t b, int64_t c, int64_t d, const void* p) {
    ++callCount;
    if (!recording) return;
    GLCallRecord r{call, {a, b, c, d}, {0, 0, 0, 0}, p};
    records.push_back(r);
}

void GLRecorder::addF(GLCall call, int64_t a, float f0, float f1, float f2, float f3) {
    ++callCount;
    if (!recording) return;
    GLCallRecord r{call, {a, 0, 0, 0}, {f0, f1, f2, f3}, nullptr};
    records.push_back(r);
}

// Adds each comparison as 0 or 1. Calls made while recording was off are not included.
size_t GLRecorder::count(GLCall call) const {
    size_t n = 0;
    for (const GLCallRecord& r : records) n += r.call == call;
    return n;
}

// Searches from the newest record back. The result points into records, so it must not be kept
// across calls that make the list grow; null means no such call was recorded.
const GLCallRecord* GLRecorder::last(GLCall call) const {
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->call == call) return &*it;
    }
    return nullptr;
}

GLRecorder::GLRecorder() {
    records.reserve(4096);
    table.enable = [](GLenum cap) { rec().add(GLCall::Enable, cap); };
    table.disable = [](GLenum cap) { rec().add(GLCall::Disable, cap); };
    // No state is tracked: the answer is GL_FALSE even straight after enable with the same cap.
    table.isEnabled = [](GLenum cap) -> GLboolean {
        rec().add(GLCall::IsEnabled, cap);
        return GL_FALSE;
    };
    table.frontFace = [](GLenum mode) { rec().add(GLCall::FrontFace, mode); };
    table.colorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) { rec().add(GLCall::ColorMask, r, g, b, a); };
    table.blendFuncSeparate = [](GLenum a, GLenum b, GLenum c, GLenum d) { rec().add(GLCall::BlendFuncSeparate, a, b, c, d); };
    table.bindBuffer = [](GLenum target, GLuint buffer) { rec().add(GLCall::BindBuffer, target, buffer); };
    table.useProgram = [](GLuint program) { rec().add(GLCall::UseProgram, program); };
    table.enableVertexAttribArray = [](GLuint index) { rec().add(GLCall::EnableVertexAttribArray, index); };
    table.disableVertexAttribArray = [](GLuint index) { rec().add(GLCall::DisableVertexAttribArray, index); };
    table.vertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer) {
        // A record has four integer slots for five values, so normalized shares one with stride:
        // stride 16 gives 16, or 1016 when normalized. This reads back clearly only for strides
        // below 1000.
        rec().add(GLCall::VertexAttribPointer, index, size, type, stride + 1000 * normalized, pointer);
    };
    table.activeTexture = [](GLenum texture) { rec().add(GLCall::ActiveTexture, texture); };
    table.bindTexture = [](GLenum target, GLuint texture) { rec().add(GLCall::BindTexture, target, texture); };
    table.texParameterf = [](GLenum target, GLenum pname, GLfloat param) {
        // The target travels in the last float; GL enums are small enough for a float to hold
        // exactly.
        rec().addF(GLCall::TexParameterf, pname, param, 0, 0, static_cast<float>(target));
    };
    table.uniform1i = [](GLint location, GLint v0) { rec().add(GLCall::Uniform1i, location, v0); };
    table.uniform4f = [](GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
        rec().addF(GLCall::Uniform4f, location, a, b, c, d);
    };
    table.uniformMatrix4fv = [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* value) {
        rec().add(GLCall::UniformMatrix4fv, location, count, transpose, 0, value);
    };
    table.drawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        rec().add(GLCall::DrawElements, mode, count, type, 0, indices);
    };
    table.getIntegerv = [](GLenum pname, GLint* data) {
        // Zero reads as nothing bound for buffer, program and texture queries. Only one value is
        // written, even for a pname that has several.
        rec().add(GLCall::GetIntegerv, pname);
        *data = 0;
    };
    table.getBooleanv = [](GLenum pname, GLboolean* data) {
        rec().add(GLCall::GetBooleanv, pname);
        // Four values are written for any pname, as the colour mask needs, so data must have room
        // for four.
        for (int i = 0; i < 4; ++i) data[i] = GL_TRUE;
    };
    table.getVertexAttribiv = [](GLuint index, GLenum pname, GLint* params) {
        rec().add(GLCall::GetVertexAttribiv, index, pname);
        *params = 0;
    };
    table.createProgram = []() -> GLuint {
        rec().add(GLCall::CreateProgram);
        // Not zero, because glCreateProgram returns 0 for failure.
        return 7;
    };
    table.deleteProgram = [](GLuint program) { rec().add(GLCall::DeleteProgram, program); };
    table.createShader = [](GLenum type) -> GLuint {
        rec().add(GLCall::CreateShader, type);
        return type == GL_VERTEX_SHADER ? 11 : 12;
    };
    table.deleteShader = [](GLuint shader) { rec().add(GLCall::DeleteShader, shader); };
    table.shaderSource = [](GLuint shader, GLsizei, const GLchar* const* text, const GLint*) {
        // Only the address of the first string is kept, not its text.
        rec().add(GLCall::ShaderSource, shader, 0, 0, 0, text[0]);
    };
    table.compileShader = [](GLuint shader) { rec().add(GLCall::CompileShader, shader); };
    table.getShaderiv = [](GLuint shader, GLenum pname, GLint* params) {
        rec().add(GLCall::GetShaderiv, shader, pname);
        *params = GL_TRUE;
    };
    table.attachShader = [](GLuint program, GLuint shader) { rec().add(GLCall::AttachShader, program, shader); };
    table.detachShader = [](GLuint program, GLuint shader) { rec().add(GLCall::DetachShader, program, shader); };
    table.linkProgram = [](GLuint program) { rec().add(GLCall::LinkProgram, program); };
    table.getProgramiv = [](GLuint program, GLenum pname, GLint* params) {
        rec().add(GLCall::GetProgramiv, program, pname);
        *params = GL_TRUE;
    };
    // Locations: a_position 0, a_texCoord 1; uniforms 10 onwards in lookup order.
    table.getAttribLocation = [](GLuint program, const GLchar* name) -> GLint {
        rec().add(GLCall::GetAttribLocation, program, 0, 0, 0, name);
        // The third letter decides: "a_position" has 'p' there and gets 0. Any other name gets 1,
        // never the -1 of real GL.
        return name[2] == 'p' ? 0 : 1;
    };
    table.getUniformLocation = [](GLuint program, const GLchar* name) -> GLint {
        rec().add(GLCall::GetUniformLocation, program, 0, 0, 0, name);
        // The first letter alone fixes the number, whatever the order of lookups; an unknown name
        // falls to 12.
        switch (name[0]) {
            case 'm': return 10;  // modelViewProjectionMatrix
            case 'b': return 11;  // baseColor
            default: return 12;   // s_texture0
        }
    };
    // Set before the table is installed, so the first call through it already finds a recorder.
    active = this;
    GLApi::install(&table);
    // The program the model drawing builds is the recorder's, not a real one.
    DrawParam_OpenGLES2::contextLost_notForClientCall();
}

GLRecorder::~GLRecorder() {
    // Drops the made-up program number, which would mean nothing to a later recorder or real GL.
    DrawParam_OpenGLES2::contextLost_notForClientCall();
    GLApi::install(nullptr);
    active = nullptr;
}

}  // namespace testsupport
}  // namespace mesh2d
