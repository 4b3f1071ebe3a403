// Picture files made by the tests themselves, byte for byte: PNGs of any header (bit
// depth, colour type, interlacing, extra chunks, sizes a decoder must refuse) written
// with zlib, JPEGs encoded with libjpeg, and a straight-alpha PNG reader on libpng for
// checking what the engine writes.
#pragma once

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace picture_test {

using Bytes = std::vector<unsigned char>;

inline void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back((unsigned char)(v >> s));
}

/// One PNG chunk: length, type, data, CRC.
inline Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes out;
    put32(out, uint32_t(data.size()));
    const size_t start = out.size();
    for (int i = 0; i < 4; ++i) out.push_back((unsigned char)type[i]);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
    return out;
}

inline Bytes ihdr(uint32_t w, uint32_t h, int depth, int colour, bool interlaced) {
    Bytes d;
    put32(d, w);
    put32(d, h);
    d.insert(d.end(), {(unsigned char)depth, (unsigned char)colour, 0, 0, (unsigned char)(interlaced ? 1 : 0)});
    return pngChunk("IHDR", d);
}

inline Bytes zlibPack(const Bytes& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
    packed.resize(size);
    return packed;
}

inline const Bytes& pngSignature() {
    static const Bytes sig = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return sig;
}

/// Joins chunks behind the PNG signature.
inline Bytes pngOf(const std::vector<Bytes>& chunks) {
    Bytes out = pngSignature();
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

inline int samplesPerPixel(int colour) {
    switch (colour) {
    case 0: return 1;  // grey
    case 2: return 3;  // RGB
    case 3: return 1;  // palette index
    case 4: return 2;  // grey, alpha
    default: return 4;  // RGBA
    }
}

/// The filtered rows ("none" filter) of a w x h picture whose pixel (x, y) has the samples
/// sample(x, y) at the given depth, in Adam7 passes when interlaced.
inline Bytes pngRows(uint32_t w, uint32_t h, int depth, int colour, bool interlaced,
                     const std::function<std::vector<unsigned>(uint32_t, uint32_t)>& sample) {
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const std::vector<Pass> passes = interlaced
        ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
        : std::vector<Pass>{{0, 0, 1, 1}};
    const int n = samplesPerPixel(colour);
    Bytes raw;
    for (const Pass& p : passes) {
        if (p.x0 >= w || p.y0 >= h) continue;
        for (uint32_t y = p.y0; y < h; y += p.dy) {
            raw.push_back(0);
            unsigned bits = 0, filled = 0;
            for (uint32_t x = p.x0; x < w; x += p.dx) {
                const std::vector<unsigned> s = sample(x, y);
                for (int i = 0; i < n; ++i) {
                    const unsigned v = s.at(size_t(i));
                    if (depth == 16) {
                        raw.push_back((unsigned char)(v >> 8));
                        raw.push_back((unsigned char)v);
                    } else if (depth == 8) {
                        raw.push_back((unsigned char)v);
                    } else {
                        bits = (bits << depth) | (v & ((1u << depth) - 1));
                        filled += unsigned(depth);
                        if (filled == 8) {
                            raw.push_back((unsigned char)bits);
                            bits = filled = 0;
                        }
                    }
                }
            }
            if (filled > 0) raw.push_back((unsigned char)(bits << (8 - filled)));
        }
    }
    return raw;
}

/// A whole PNG; `before` chunks (PLTE, tRNS, ...) go between the header and the data.
inline Bytes png(uint32_t w, uint32_t h, int depth, int colour, bool interlaced,
                 const std::function<std::vector<unsigned>(uint32_t, uint32_t)>& sample,
                 const std::vector<Bytes>& before = {}) {
    std::vector<Bytes> chunks = {ihdr(w, h, depth, colour, interlaced)};
    chunks.insert(chunks.end(), before.begin(), before.end());
    chunks.push_back(pngChunk("IDAT", zlibPack(pngRows(w, h, depth, colour, interlaced, sample))));
    chunks.push_back(pngChunk("IEND", {}));
    return pngOf(chunks);
}

/// A PNG whose header claims w x h RGBA but whose data holds just a few empty rows:
/// enough for a decoder that trusts the header to set out on the whole picture.
inline Bytes pngClaiming(uint32_t w, uint32_t h) {
    return pngOf({ihdr(w, h, 8, 6, false), pngChunk("IDAT", zlibPack(Bytes(64, 0))), pngChunk("IEND", {})});
}

struct JpegOptions {
    int width, height;
    J_COLOR_SPACE in;  // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    bool progressive = false;
    int quality = 95;
    // A scan script of its own (progressive files), when not empty.
    std::vector<jpeg_scan_info> scans = {};
};

/// A JPEG encoded with libjpeg: pixel (x, y) has the samples sample(x, y) (3, 1 or 4).
inline Bytes jpeg(const JpegOptions& options, const std::function<std::vector<unsigned>(int, int)>& sample) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = JDIMENSION(options.width);
    c.image_height = JDIMENSION(options.height);
    c.in_color_space = options.in;
    c.input_components = options.in == JCS_GRAYSCALE ? 1 : options.in == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, options.quality, TRUE);
    // Full-resolution colour: a flat 8x8 block decodes to its own colour, not a blend
    // with its neighbours.
    for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (options.progressive) jpeg_simple_progression(&c);
    if (!options.scans.empty()) {
        c.scan_info = options.scans.data();
        c.num_scans = int(options.scans.size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(options.width) * size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < options.width; ++x) {
            const std::vector<unsigned> s = sample(x, int(c.next_scanline));
            for (int i = 0; i < c.input_components; ++i) row[size_t(x * c.input_components + i)] = (unsigned char)s.at(size_t(i));
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

/// The offset of the first marker 0xFF, kind in a JPEG, or 0 when there is none.
inline size_t jpegMarker(const Bytes& file, unsigned char kind) {
    for (size_t i = 2; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == kind) return i;
    return 0;
}

/// A PNG decoded by libpng, kept as stored in the file: its channel count (1 to 4) and
/// straight 8-bit samples. Empty pixels when it does not decode.
struct FilePixels {
    int width = 0, height = 0, channels = 0;
    Bytes samples;
};

inline FilePixels readPngFile(const Bytes& file, bool asRgba = false) {
    FilePixels out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return out;
    if (asRgba) image.format = PNG_FORMAT_RGBA;
    image.format &= ~uint32_t(PNG_FORMAT_FLAG_LINEAR);  // 8-bit samples
    Bytes samples(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.channels = int(PNG_IMAGE_SAMPLE_CHANNELS(image.format));
    out.samples = std::move(samples);
    return out;
}

} // namespace picture_test
