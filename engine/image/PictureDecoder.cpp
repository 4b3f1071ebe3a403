#include "image/PictureDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <png.h>

// Both libraries report a fatal error through a callback that must not return: it jumps
// back with longjmp to the setjmp in decodePngFile / decodeJpegFile. A longjmp skips
// destructors, so those two functions and everything called between their setjmp and a
// possible jump (readPng, readJpeg, the callbacks) hold no C++ object with a destructor:
// only the libraries' structs, plain values and references to objects that live in the
// caller. Pixel memory is taken by takePixels(), which returns before libpng or libjpeg
// runs again.

namespace vantor::picture {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// A progressive JPEG is refined scan by scan; ten or so is usual. Thousands of tiny scans
// over a large picture keep the decoder busy for minutes, so a file with more is refused.
constexpr int kMaxJpegScans = 100;
// libjpeg's own working memory beyond the picture (a progressive file keeps all of its
// coefficients until the last scan: 4 bytes a pixel for a full-resolution colour picture,
// or more for CMYK).
constexpr long kMaxJpegWorkMemory = 128L * 1024 * 1024;

constexpr size_t kWhyLength = 200;

// Empty pixel memory of the given size, or false when there is not that much to take.
bool takePixels(std::vector<unsigned char>& rgba, size_t bytes) noexcept {
    try {
        rgba.assign(bytes, 0);
        return true;
    } catch (const std::exception&) {
        rgba.clear();
        return false;
    }
}

// Writes why a picture of w x h is refused, or returns false when the limits allow it.
bool refusedSize(unsigned long w, unsigned long h, const Limits& limits, char* why) {
    if (w == 0 || h == 0) {
        std::snprintf(why, kWhyLength, "the picture has no pixels (%lux%lu)", w, h);
        return true;
    }
    if (w > (unsigned long)limits.maxSide || h > (unsigned long)limits.maxSide) {
        std::snprintf(why, kWhyLength, "the picture is %lux%lu, over the limit of %d pixels a side", w, h,
                      limits.maxSide);
        return true;
    }
    if (uint64_t(w) * uint64_t(h) > limits.maxPixels) {
        std::snprintf(why, kWhyLength, "the picture is %lux%lu, over the limit of %llu pixels", w, h,
                      (unsigned long long)limits.maxPixels);
        return true;
    }
    return false;
}

// --- PNG ---------------------------------------------------------------------------------

struct PngJob {
    const unsigned char* data;
    size_t length;
    size_t at;
    std::jmp_buf jump;
    char why[kWhyLength];
};

[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
    auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
    std::snprintf(job->why, kWhyLength, "broken PNG: %.180s", message);
    std::longjmp(job->jump, 1);
}

// Warnings are about chunks libpng skipped (a bad checksum on a text chunk, say): the
// picture itself is whole.
void pngWarn(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t count) {
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    if (count > job->length - job->at) png_error(png, "the file ends early");
    std::memcpy(out, job->data + job->at, count);
    job->at += count;
}

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

bool readPng(png_structp png, png_infop info, PngJob* job, const Limits& limits, Decoded& out) {
    // The header comes first in every PNG: its size is checked here, so that the refusal
    // says what is wrong (libpng's own limit below only says the header is invalid).
    if (job->length >= 24 && std::memcmp(job->data + 12, "IHDR", 4) == 0 &&
        refusedSize(bigEndian32(job->data + 16), bigEndian32(job->data + 20), limits, job->why))
        return false;
    png_set_read_fn(png, job, pngRead);
    // libpng refuses a larger header itself too.
    png_set_user_limits(png, png_uint_32(limits.maxSide), png_uint_32(limits.maxSide));
    // Only the pixels matter: every ancillary chunk but tRNS (text, colour profiles,
    // compressed text that could inflate to megabytes) is skipped unread.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (refusedSize(w, h, limits, job->why)) return false;

    // Every kind of PNG becomes 8-bit RGBA. 16-bit samples keep their high byte; grey and
    // palette pictures are expanded; a transparent colour (tRNS) becomes alpha 0.
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out.hasAlpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparentColour;
    if (depth == 16) png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparentColour) png_set_tRNS_to_alpha(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!out.hasAlpha) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t stride = size_t(w) * 4;
    if (png_get_rowbytes(png, info) != stride) {
        std::snprintf(job->why, kWhyLength, "unexpected PNG row layout");
        return false;
    }
    if (!takePixels(out.rgba, stride * h)) {
        std::snprintf(job->why, kWhyLength, "no memory for a %ux%u picture", unsigned(w), unsigned(h));
        return false;
    }
    // An interlaced picture comes in passes: each fills in its own pixels of every row.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, &out.rgba[size_t(y) * stride], nullptr);
    out.width = int(w);
    out.height = int(h);
    return true;
}

bool decodePngFile(PngJob* job, const Limits& limits, Decoded& out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job, pngFail, pngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job->why, kWhyLength, "no memory for the PNG decoder");
        return false;
    }
    if (setjmp(job->jump)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const bool decoded = readPng(png, info, job, limits, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

// --- JPEG --------------------------------------------------------------------------------

// The decompressor lives here, outside the frame that calls setjmp: it changes after the
// setjmp and is still needed (to be destroyed) after a jump back.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char why[kWhyLength];
};

[[noreturn]] void jpegFail(j_common_ptr cinfo) {
    auto* job = static_cast<JpegJob*>(cinfo->client_data);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    std::snprintf(job->why, kWhyLength, "broken JPEG: %.180s", message);
    std::longjmp(job->jump, 1);
}

// Level -1 is a warning: libjpeg met corrupt or missing data and patched over it (grey
// blocks, the rest of a cut-off file). Such a picture is refused as a whole instead of
// being shown half made. Other levels are trace messages.
void jpegMessage(j_common_ptr cinfo, int level) {
    if (level < 0) jpegFail(cinfo);
}

void jpegQuiet(j_common_ptr) {}

void jpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= kMaxJpegScans) return;
    auto* job = static_cast<JpegJob*>(cinfo->client_data);
    std::snprintf(job->why, kWhyLength, "the JPEG has more than %d scans", kMaxJpegScans);
    std::longjmp(job->jump, 1);
}

// The 8-bit product of two 8-bit values, rounded.
inline unsigned char multiply8(unsigned x, unsigned y) {
    const unsigned t = x * y + 128;
    return (unsigned char)((t + (t >> 8)) >> 8);
}

bool readJpeg(j_decompress_ptr cinfo, JpegJob* job, const unsigned char* data, size_t length,
              const Limits& limits, Decoded& out) {
    cinfo->mem->max_memory_to_use = kMaxJpegWorkMemory;
    job->progress.progress_monitor = jpegProgress;
    cinfo->progress = &job->progress;
    jpeg_mem_src(cinfo, data, (unsigned long)length);
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) {
        std::snprintf(job->why, kWhyLength, "the JPEG holds no picture");
        return false;
    }
    if (refusedSize(cinfo->image_width, cinfo->image_height, limits, job->why)) return false;
    // Colour and grey pictures come out as RGBA directly. libjpeg gives CMYK (and YCCK
    // turned into CMYK) as it is stored: inverted, as the usual writers store it, so red
    // is C * K and so on.
    bool cmyk = false;
    switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: cinfo->out_color_space = JCS_EXT_RGBA; break;
    case JCS_CMYK:
    case JCS_YCCK:
        cinfo->out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default: std::snprintf(job->why, kWhyLength, "unsupported JPEG colour space"); return false;
    }
    jpeg_start_decompress(cinfo);
    const JDIMENSION w = cinfo->output_width, h = cinfo->output_height;
    if (w != cinfo->image_width || h != cinfo->image_height || cinfo->output_components != 4) {
        std::snprintf(job->why, kWhyLength, "unexpected JPEG output layout");
        return false;
    }
    const size_t stride = size_t(w) * 4;
    if (!takePixels(out.rgba, stride * h)) {
        std::snprintf(job->why, kWhyLength, "no memory for a %ux%u picture", unsigned(w), unsigned(h));
        return false;
    }
    while (cinfo->output_scanline < h) {
        JSAMPROW row = &out.rgba[size_t(cinfo->output_scanline) * stride];
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            std::snprintf(job->why, kWhyLength, "the JPEG ends early");
            return false;
        }
    }
    if (cmyk) {
        for (size_t i = 0; i < out.rgba.size(); i += 4) {
            unsigned char* p = &out.rgba[i];
            const unsigned k = p[3];
            p[0] = multiply8(p[0], k);
            p[1] = multiply8(p[1], k);
            p[2] = multiply8(p[2], k);
            p[3] = 255;
        }
    }
    out.hasAlpha = false;
    out.width = int(w);
    out.height = int(h);
    return true;
}

bool decodeJpegFile(JpegJob* job, const unsigned char* data, size_t length, const Limits& limits,
                    Decoded& out) {
    job->cinfo.err = jpeg_std_error(&job->errors);
    job->errors.error_exit = jpegFail;
    job->errors.emit_message = jpegMessage;
    job->errors.output_message = jpegQuiet;
    job->cinfo.client_data = job;
    if (setjmp(job->jump)) {
        jpeg_destroy_decompress(&job->cinfo);
        return false;
    }
    jpeg_create_decompress(&job->cinfo);
    const bool decoded = readJpeg(&job->cinfo, job, data, length, limits, out);
    jpeg_destroy_decompress(&job->cinfo);
    return decoded;
}

} // namespace

Format sniff(const unsigned char* data, size_t length) {
    if (!data) return Format::Unknown;
    if (length >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0)
        return Format::Png;
    if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return Format::Jpeg;
    return Format::Unknown;
}

bool decode(const unsigned char* data, size_t length, const Limits& limits, Decoded& out, std::string& why) {
    out = Decoded();
    bool decoded = false;
    switch (sniff(data, length)) {
    case Format::Png: {
        PngJob job{};
        job.data = data;
        job.length = length;
        decoded = decodePngFile(&job, limits, out);
        if (!decoded) why = job.why;
        break;
    }
    case Format::Jpeg: {
        JpegJob job{};
        decoded = decodeJpegFile(&job, data, length, limits, out);
        if (!decoded) why = job.why;
        break;
    }
    case Format::Unknown: why = "not a PNG or JPEG picture (no other format is read)"; break;
    }
    if (!decoded) out = Decoded();
    return decoded;
}

} // namespace vantor::picture
