// A GL table that records the calls of the model drawing instead of making them, for
// tests without a GL context and for the benchmark. Queries answer from a small state
// record; shaders always compile and link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/GLApi.h"

namespace mesh2d {
namespace testsupport {

enum class GLCall : uint8_t {
    Enable, Disable, IsEnabled, FrontFace, ColorMask, BlendFuncSeparate, BindBuffer, UseProgram,
    EnableVertexAttribArray, DisableVertexAttribArray, VertexAttribPointer, ActiveTexture, BindTexture,
    TexParameterf, Uniform1i, Uniform4f, UniformMatrix4fv, DrawElements, GetIntegerv, GetBooleanv,
    GetVertexAttribiv, CreateProgram, DeleteProgram, CreateShader, DeleteShader, ShaderSource, CompileShader,
    GetShaderiv, AttachShader, DetachShader, LinkProgram, GetProgramiv, GetAttribLocation, GetUniformLocation,
};

struct GLCallRecord {
    GLCall call;
    int64_t i[4];
    float f[4];
    const void* p;
};

// While alive, the model drawing calls into this recorder. One at a time.
class GLRecorder {
public:
    GLRecorder();
    ~GLRecorder();
    GLRecorder(const GLRecorder&) = delete;
    GLRecorder& operator=(const GLRecorder&) = delete;

    const std::vector<GLCallRecord>& calls() const { return records; }
    size_t count(GLCall call) const;
    // The last record of a kind, or null.
    const GLCallRecord* last(GLCall call) const;
    void clear() { records.clear(); }
    // With recording off the calls are only counted (the benchmark's mode).
    void setRecording(bool on) { recording = on; }
    size_t total() const { return callCount; }
    void resetTotal() { callCount = 0; }

    void add(GLCall call, int64_t a = 0, int64_t b = 0, int64_t c = 0, int64_t d = 0, const void* p = nullptr);
    void addF(GLCall call, int64_t a, float f0, float f1, float f2, float f3);

    static GLRecorder* active;

private:
    std::vector<GLCallRecord> records;
    size_t callCount = 0;
    bool recording = true;
    GLApi table;
};

}  // namespace testsupport
}  // namespace mesh2d
