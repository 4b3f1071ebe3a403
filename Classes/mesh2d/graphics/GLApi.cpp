/*
 * Holds the table of real GL functions and the pointer that current() follows, so install
 * redirects each later call made through the table.
 */
#include "graphics/GLApi.h"

namespace mesh2d {

namespace {

// The initialiser is positional: entries must stand in the order of the GLApi members, and two
// swapped functions of the same signature would compile unnoticed.
const GLApi kRealGL = {
    glEnable,
    glDisable,
    glIsEnabled,
    glFrontFace,
    glColorMask,
    glBlendFuncSeparate,
    glBindBuffer,
    glUseProgram,
    glEnableVertexAttribArray,
    glDisableVertexAttribArray,
    glVertexAttribPointer,
    glActiveTexture,
    glBindTexture,
    glTexParameterf,
    glUniform1i,
    glUniform4f,
    glUniformMatrix4fv,
    glDrawElements,
    glGetIntegerv,
    glGetBooleanv,
    glGetVertexAttribiv,
    glCreateProgram,
    glDeleteProgram,
    glCreateShader,
    glDeleteShader,
    glShaderSource,
    glCompileShader,
    glGetShaderiv,
    glAttachShader,
    glDetachShader,
    glLinkProgram,
    glGetProgramiv,
    glGetAttribLocation,
    glGetUniformLocation,
};

}  // namespace

const GLApi* GLApi::active = &kRealGL;

const GLApi& GLApi::real() { return kRealGL; }

void GLApi::install(const GLApi* api) { active = api ? api : &kRealGL; }

}  // namespace mesh2d
