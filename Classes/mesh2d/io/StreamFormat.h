// The decisions about the model file's object stream that the reader and the fixture
// writer share. The stream is big-endian throughout.
//
// Conventions fixed here, where the format leaves room:
// - Per-combination draw-order and opacity lists are plain arrays: a num count followed
//   by the elements, with no object tag in front (ArrayKind below).
// - The reflect flags of an affine entry are one byte each (0 or 1), not bits.
// - Flags read as bits share one byte, most significant bit first; the bits after the
//   last flag of the byte are written as 0 and ignored by the reader.
// - Texture coordinates: u grows to the right and v downwards from the texture's top-left
//   corner, both in 0..1, one (u, v) pair per vertex.
// - Canvas coordinates: x grows to the right and y downwards from the canvas' top-left
//   corner, in model units up to the canvas width and height.
// - Triangles: three vertex indices each. Front faces are wound clockwise as seen on the
//   canvas: drawing flips the canvas's y axis into clip space and takes clockwise
//   triangles (GL_CW) as front faces, so that culling drops only the back faces.
// - A string is a num length and that many bytes, no terminator.
#pragma once

#include <cstdint>

namespace mesh2d {
namespace format {

// File header: the three letters "moc" and one version byte, then the model object and,
// from version 8 on, the end mark.
constexpr uint8_t kMagic[3] = {0x6D, 0x6F, 0x63};
constexpr int kMaxFormatVersion = 10;
constexpr int kFirstVersionWithEndMark = 8;
constexpr int kFirstVersionWithOptionFlags = 8;
constexpr int kFirstVersionWithOpacityAndReflect = 10;
constexpr uint32_t kEndMark = 0x88888888u;

// The variable-length unsigned number: 7 bits per byte, most significant group first,
// a set top bit means another byte follows; at most four bytes.
constexpr int kNumMaxBytes = 4;
constexpr uint32_t kNumMax = (1u << 28) - 1;

// Object tags.
enum Tag : int {
    TAG_NULL = 0,
    TAG_STRING = 1,
    TAG_COLOR = 10,
    TAG_RECTF_DOUBLE = 11,
    TAG_RECTF_FLOAT = 12,
    TAG_POINTF_DOUBLE = 13,
    TAG_POINTF_FLOAT = 14,
    TAG_VECTOR = 15,
    TAG_AFFINE = 17,
    TAG_RECT = 21,
    TAG_POINT = 22,
    TAG_NESTED_ARRAY = 23,
    TAG_INT_ARRAY = 25,
    TAG_DOUBLE_ARRAY = 26,
    TAG_FLOAT_ARRAY = 27,
    TAG_BACK_REFERENCE = 33,
    TAG_FIRST_CLASS_NO = 48,
    TAG_DRAW_DATA_ID = 50,
    TAG_BASE_DATA_ID = 51,
    TAG_PARAM_ID = 60,
    TAG_PARTS_DATA_ID = 134,
};

// Class numbers of the serialisable classes.
enum ClassNo : int {
    CLASS_BD_BOX_GRID = 65,
    CLASS_PIVOT_MANAGER = 66,
    CLASS_PARAM_PIVOTS = 67,
    CLASS_BD_AFFINE = 68,
    CLASS_AFFINE_ENT = 69,
    CLASS_DD_TEXTURE = 70,
    CLASS_PARAM_DEF_FLOAT = 131,
    CLASS_PARTS_DATA = 133,
    CLASS_MODEL_IMPL = 136,
    CLASS_PARAM_DEF_SET = 137,
    CLASS_AVATAR_PARTS_ITEM = 142,
};

// Flag bit 0 of readObject: a tag-25 int array comes back as unsigned shorts.
constexpr int kReadFlagIntArrayAsUShort = 1;

// PartsData's flag byte: the unused flag first, then visible.
constexpr uint8_t kPartsFlagUnusedBit = 0x80;
constexpr uint8_t kPartsFlagVisibleBit = 0x40;

// Limits the reader holds untrusted files to.
constexpr int kMaxNestingDepth = 64;
constexpr int kMaxRecordedErrors = 100;

}  // namespace format
}  // namespace mesh2d
