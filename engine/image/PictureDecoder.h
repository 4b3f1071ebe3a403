// The picture decoder behind Image: PNG through libpng and JPEG through libjpeg-turbo,
// into RGBA8, top row first, straight (not premultiplied) alpha. Nothing else is read: the
// pictures come from the server and from other players, so every other format is refused
// by its first bytes instead of being handed to a decoder that may not be safe with it.
//
// Size limits, checked on the header before any pixel memory is taken:
//   - each side at most `maxSide` pixels (Image passes the GL maximum texture size, and
//     never more than 4096: a picture the GPU cannot hold is no use and a 28-byte file
//     must not be able to ask for a gigabyte);
//   - at most `maxPixels` pixels in all (16 megapixels, 64 MB decoded, for Image).
// A picture over either limit is refused as a whole, never scaled or cut.
//
// A picture that is broken anywhere (truncated, a bad checksum, corrupt compressed data,
// a JPEG that libjpeg has to patch up) is refused as a whole too: the caller never gets a
// partly decoded picture.
//
// Needs nothing else of the engine, so the fuzz target builds it on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor::picture {

enum class Format { Unknown, Png, Jpeg };

/// The format by the signature at the start of the bytes.
Format sniff(const unsigned char* data, size_t length);

struct Limits {
    int maxSide;
    uint64_t maxPixels;
};

struct Decoded {
    int width = 0;
    int height = 0;
    /// True when the picture carries an alpha channel or a transparent colour; without
    /// one every alpha byte is 255.
    bool hasAlpha = false;
    /// width * height * 4 bytes (R, G, B, A).
    std::vector<unsigned char> rgba;
};

/// Decodes a PNG or a JPEG. On failure returns false with `why` set to one short line and
/// `out` emptied.
bool decode(const unsigned char* data, size_t length, const Limits& limits, Decoded& out, std::string& why);

} // namespace vantor::picture
