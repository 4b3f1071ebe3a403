// The blend functions a mesh draw sets for each colour composition type and alpha layout
// (source and destination of the colour, then of the alpha), for the tests that check
// them in the recorded calls and in real GL. A type the runtime does not know draws as
// the normal one.
#pragma once

#include <GLES2/gl2.h>

namespace mesh2d::testsupport {

struct BlendCase {
    int type;
    bool premultiplied;
    GLenum f[4];
};

inline constexpr BlendCase kBlendCases[] = {
    {1, true, {GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE}},
    {1, false, {GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE}},
    {2, true, {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE}},
    {2, false, {GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE}},
    {0, true, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    {0, false, {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
    {7, true, {GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA}},
};

}  // namespace mesh2d::testsupport
