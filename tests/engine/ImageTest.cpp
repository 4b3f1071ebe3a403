/*
 * Checks how Image decodes PNG and JPEG data into premultiplied RGBA, refuses bad or oversized
 * input, and writes PNG files. Most tests walk a table of cases: input bytes are built in memory,
 * handed to one of the init methods, and the resulting size, pixels or log lines are compared with
 * the table. A failed init has to leave an empty image, whatever the object held before. The side
 * limit is static state shared by all images, so the test that changes it must put it back.
 */
#include <gtest/gtest.h>

#include "MediaTestSupport.h"
#include "PictureBytes.h"
#include "base/Log.h"
#include "image/Image.h"

using namespace vantor;
using media_test::encodePng;
using picture_test::Bytes;

namespace {

// One picture to decode with the result it must give. The expected vector needs width * height
// entries, because the loop reads it at y * width + x.
struct DecodeCase {
    const char* name;
    std::vector<unsigned char> encoded;
    int width, height;
    // Expected RGBA of every pixel, row by row, after decoding (premultiplied).
    std::vector<uint32_t> expected;
    // Largest difference allowed in a channel. Zero demands exact pixels, as for the PNG cases. A
    // value above zero also makes the loop skip columns 7 and 8, so such a case needs its colour
    // edge between them.
    int tolerance;
};

// A 16x8 baseline JPEG (quality 100): left half (220, 40, 40), right half (30, 60, 210).
// Kept as bytes because the stb JPEG encoder trips the undefined-behaviour checker.
const unsigned char kTwoColourJpeg[] = {
    0xff,0xd8,0xff,0xe0,0x00,0x10,0x4a,0x46,0x49,0x46,0x00,0x01,0x01,0x00,0x00,0x01,
    0x00,0x01,0x00,0x00,0xff,0xdb,0x00,0x84,0x00,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,
    0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0xff,0xc0,0x00,0x11,0x08,0x00,
    0x08,0x00,0x10,0x03,0x01,0x11,0x00,0x02,0x11,0x01,0x03,0x11,0x01,0xff,0xc4,0x01,
    0xa2,0x00,0x00,0x01,0x05,0x01,0x01,0x01,0x01,0x01,0x01,0x00,0x00,0x00,0x00,0x00,
    0x00,0x00,0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a,0x0b,0x10,0x00,
    0x02,0x01,0x03,0x03,0x02,0x04,0x03,0x05,0x05,0x04,0x04,0x00,0x00,0x01,0x7d,0x01,
    0x02,0x03,0x00,0x04,0x11,0x05,0x12,0x21,0x31,0x41,0x06,0x13,0x51,0x61,0x07,0x22,
    0x71,0x14,0x32,0x81,0x91,0xa1,0x08,0x23,0x42,0xb1,0xc1,0x15,0x52,0xd1,0xf0,0x24,
    0x33,0x62,0x72,0x82,0x09,0x0a,0x16,0x17,0x18,0x19,0x1a,0x25,0x26,0x27,0x28,0x29,
    0x2a,0x34,0x35,0x36,0x37,0x38,0x39,0x3a,0x43,0x44,0x45,0x46,0x47,0x48,0x49,0x4a,
    0x53,0x54,0x55,0x56,0x57,0x58,0x59,0x5a,0x63,0x64,0x65,0x66,0x67,0x68,0x69,0x6a,
    0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7a,0x83,0x84,0x85,0x86,0x87,0x88,0x89,0x8a,
    0x92,0x93,0x94,0x95,0x96,0x97,0x98,0x99,0x9a,0xa2,0xa3,0xa4,0xa5,0xa6,0xa7,0xa8,
    0xa9,0xaa,0xb2,0xb3,0xb4,0xb5,0xb6,0xb7,0xb8,0xb9,0xba,0xc2,0xc3,0xc4,0xc5,0xc6,
    0xc7,0xc8,0xc9,0xca,0xd2,0xd3,0xd4,0xd5,0xd6,0xd7,0xd8,0xd9,0xda,0xe1,0xe2,0xe3,
    0xe4,0xe5,0xe6,0xe7,0xe8,0xe9,0xea,0xf1,0xf2,0xf3,0xf4,0xf5,0xf6,0xf7,0xf8,0xf9,
    0xfa,0x01,0x00,0x03,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x01,0x00,0x00,0x00,
    0x00,0x00,0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,0x09,0x0a,0x0b,0x11,0x00,
    0x02,0x01,0x02,0x04,0x04,0x03,0x04,0x07,0x05,0x04,0x04,0x00,0x01,0x02,0x77,0x00,
    0x01,0x02,0x03,0x11,0x04,0x05,0x21,0x31,0x06,0x12,0x41,0x51,0x07,0x61,0x71,0x13,
    0x22,0x32,0x81,0x08,0x14,0x42,0x91,0xa1,0xb1,0xc1,0x09,0x23,0x33,0x52,0xf0,0x15,
    0x62,0x72,0xd1,0x0a,0x16,0x24,0x34,0xe1,0x25,0xf1,0x17,0x18,0x19,0x1a,0x26,0x27,
    0x28,0x29,0x2a,0x35,0x36,0x37,0x38,0x39,0x3a,0x43,0x44,0x45,0x46,0x47,0x48,0x49,
    0x4a,0x53,0x54,0x55,0x56,0x57,0x58,0x59,0x5a,0x63,0x64,0x65,0x66,0x67,0x68,0x69,
    0x6a,0x73,0x74,0x75,0x76,0x77,0x78,0x79,0x7a,0x82,0x83,0x84,0x85,0x86,0x87,0x88,
    0x89,0x8a,0x92,0x93,0x94,0x95,0x96,0x97,0x98,0x99,0x9a,0xa2,0xa3,0xa4,0xa5,0xa6,
    0xa7,0xa8,0xa9,0xaa,0xb2,0xb3,0xb4,0xb5,0xb6,0xb7,0xb8,0xb9,0xba,0xc2,0xc3,0xc4,
    0xc5,0xc6,0xc7,0xc8,0xc9,0xca,0xd2,0xd3,0xd4,0xd5,0xd6,0xd7,0xd8,0xd9,0xda,0xe2,
    0xe3,0xe4,0xe5,0xe6,0xe7,0xe8,0xe9,0xea,0xf2,0xf3,0xf4,0xf5,0xf6,0xf7,0xf8,0xf9,
    0xfa,0xff,0xda,0x00,0x0c,0x03,0x01,0x00,0x02,0x11,0x03,0x11,0x00,0x3f,0x00,0xfc,
    0xee,0xaf,0xe0,0xc3,0xfe,0xb4,0x0f,0x8c,0x6b,0xfe,0xdc,0xcf,0xf8,0x55,0x3f,0xff,
    0xd9,
};

// Returns the largest difference among the four bytes of two packed pixels, so one wrong channel
// cannot be averaged away by three right ones. For instance, differences of 6, 1, 0 and 0 give 6.
int channelDiff(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // Both bytes become int before the subtraction; in unsigned arithmetic 40 - 41 would wrap
        // to a huge value.
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        worst = std::max(worst, std::abs(d));
    }
    return worst;
}

// Every pixel of a w x h picture, row by row.
std::vector<uint32_t> everyPixel(int w, int h, const std::function<uint32_t(int, int)>& pixel) {
    std::vector<uint32_t> out;
    // Rows on the outside, columns inside: the same order in which the decode loop indexes the
    // expected pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(pixel(x, y));
    return out;
}

} // namespace

TEST(Image, DecodesPngAndJpegIntoPremultipliedRgba) {
    using picture_test::pngChunk;
    // 2x2 RGBA: opaque red, opaque green, half-transparent white, fully transparent blue.
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 128, 0, 0, 255, 0};
    // 3x1 RGB and 2x1 grey+alpha.
    std::vector<unsigned char> rgb = {10, 20, 30, 200, 100, 50, 0, 0, 0};
    // The second pixel has grey 100 at alpha 51. Premultiplying gives 100 * 51 / 255 = 20,
    // repeated in red, green and blue.
    std::vector<unsigned char> greyAlpha = {200, 255, 100, 51};
    // The JPEGs are lossy: compared with a tolerance, away from the colour edge.
    const auto halves = [](uint32_t left, uint32_t right) {
        // The size is fixed at 16x8, so a case that uses this must declare the same width and
        // height.
        return everyPixel(16, 8, [=](int x, int) { return x < 8 ? left : right; });
    };
    const auto colourHalves = [](int x, int) {
        return x < 8 ? std::vector<unsigned>{220, 40, 40} : std::vector<unsigned>{30, 60, 210};
    };
    // A picture where every pixel differs, so a pixel put in the wrong place shows.
    const auto gradient = [](uint32_t x, uint32_t y) {
        // The factors keep all samples within 8 bits for the 11x9 pictures below: red and green
        // reach 200, blue falls to 155. Alpha steps through 255, 155 and 55 along both axes, so
        // neighbouring pixels also differ in how strongly they are premultiplied.
        return std::vector<unsigned>{x * 20, y * 25, 255 - x * 10, 255 - (x + y) % 3 * 100};
    };
    // What the decoder must make of the gradient: the same formulas, with the colours multiplied
    // by alpha.
    const auto gradientPixel = [](int x, int y) {
        const unsigned a = 255 - unsigned(x + y) % 3 * 100;
        // Adding 127 before the division rounds to the nearest value. At x = 1, y = 0 alpha is 155
        // and blue 245: 245 * 155 = 37975, and (37975 + 127) / 255 gives 149, where plain
        // truncation would give 148. These cases have tolerance 0, so the decoder has to round the
        // same way.
        const auto pm = [a](unsigned v) { return uint8_t((v * a + 127) / 255); };
        return packRGBA(pm(unsigned(x) * 20), pm(unsigned(y) * 25), pm(255 - unsigned(x) * 10), uint8_t(a));
    };
    // Palette: opaque orange, half-transparent blue, invisible green; indices 0 1 2 / 2 1 0.
    const Bytes palette = pngChunk("PLTE", {250, 120, 10, 0, 0, 200, 0, 255, 0});
    // One alpha byte for each palette entry, in index order. Entry 1 becomes blue 200 * 128 / 255
    // = 100 at alpha 128. Entry 2 has alpha 0, so its green vanishes and the whole pixel is 0.
    const Bytes paletteAlpha = pngChunk("tRNS", {255, 128, 0});
    const std::vector<uint32_t> palettePixels = {packRGBA(250, 120, 10, 255), packRGBA(0, 0, 100, 128), 0,
                                                 0, packRGBA(0, 0, 100, 128), packRGBA(250, 120, 10, 255)};
    const auto paletteIndex = [](uint32_t x, uint32_t y) { return std::vector<unsigned>{y == 0 ? x : 2 - x}; };

    // PNG cases vary bit depth, colour type, interlacing and transparency; the JPEG cases vary
    // colour space and scan type. In the 16-bit grey case the samples are 0x0102, 0x4102 and
    // 0x8102. The middle one equals the tRNS value in both bytes and turns transparent, the others
    // keep 0x01 and 0x81. In the CMYK case the right half has K = 128, so 200, 100, 50 become 100,
    // 50, 25. The interlaced gradient must give the same pixels as the plain one.
    const DecodeCase cases[] = {
        {"png rgba", encodePng(2, 2, 4, rgba), 2, 2,
         {packRGBA(255, 0, 0, 255), packRGBA(0, 255, 0, 255), packRGBA(128, 128, 128, 128), packRGBA(0, 0, 0, 0)}, 0},
        {"png rgb", encodePng(3, 1, 3, rgb), 3, 1,
         {packRGBA(10, 20, 30, 255), packRGBA(200, 100, 50, 255), packRGBA(0, 0, 0, 255)}, 0},
        {"png grey alpha", encodePng(2, 1, 2, greyAlpha), 2, 1,
         {packRGBA(200, 200, 200, 255), packRGBA(20, 20, 20, 51)}, 0},
        // 16-bit samples keep their high byte.
        {"png rgba 16-bit",
         picture_test::png(2, 1, 16, 6, false,
                           [](uint32_t x, uint32_t) {
                               // 0x12ff must give 0x12: the low byte is dropped, not rounded up.
                               // In the second pixel alpha is 0x80 = 128, so red 255 becomes 128
                               // and blue 0x40 = 64 becomes 32.
                               return x == 0 ? std::vector<unsigned>{0x12ff, 0xab00, 0xff80, 0xffff}
                                             : std::vector<unsigned>{0xffff, 0x0000, 0x4000, 0x80ff};
                           }),
         2, 1, {packRGBA(0x12, 0xab, 0xff, 255), packRGBA(128, 0, 32, 128)}, 0},
        {"png palette 8-bit with transparency", picture_test::png(3, 2, 8, 3, false, paletteIndex, {palette, paletteAlpha}),
         3, 2, palettePixels, 0},
        {"png palette 2-bit with transparency", picture_test::png(3, 2, 2, 3, false, paletteIndex, {palette, paletteAlpha}),
         3, 2, palettePixels, 0},
        {"png palette 4-bit interlaced", picture_test::png(3, 2, 4, 3, true, paletteIndex, {palette}), 3, 2,
         {packRGBA(250, 120, 10, 255), packRGBA(0, 0, 200, 255), packRGBA(0, 255, 0, 255), packRGBA(0, 255, 0, 255),
          packRGBA(0, 0, 200, 255), packRGBA(250, 120, 10, 255)},
         0},
        // 1-bit grey across a byte boundary: 0 is black, 1 is white.
        {"png grey 1-bit", picture_test::png(10, 1, 1, 0, false, [](uint32_t x, uint32_t) { return std::vector<unsigned>{x % 3 == 0}; }),
         10, 1, everyPixel(10, 1, [](int x, int) { return x % 3 == 0 ? packRGBA(255, 255, 255, 255) : packRGBA(0, 0, 0, 255); }), 0},
        // A transparent grey value (tRNS) becomes alpha 0.
        {"png grey 16-bit with a transparent value",
         picture_test::png(3, 1, 16, 0, false, [](uint32_t x, uint32_t) { return std::vector<unsigned>{x * 0x4000 + 0x102}; },
                           {pngChunk("tRNS", {0x41, 0x02})}),
         3, 1, {packRGBA(1, 1, 1, 255), 0, packRGBA(0x81, 0x81, 0x81, 255)}, 0},
        {"png rgb with a transparent colour",
         picture_test::png(2, 1, 8, 2, false,
                           [](uint32_t x, uint32_t) { return x == 0 ? std::vector<unsigned>{10, 20, 30} : std::vector<unsigned>{40, 50, 60}; },
                           {pngChunk("tRNS", {0, 40, 0, 50, 0, 60})}),
         2, 1, {packRGBA(10, 20, 30, 255), 0}, 0},
        {"png rgba interlaced", picture_test::png(11, 9, 8, 6, true, gradient), 11, 9, everyPixel(11, 9, gradientPixel), 0},
        {"png rgba", picture_test::png(11, 9, 8, 6, false, gradient), 11, 9, everyPixel(11, 9, gradientPixel), 0},
        {"jpeg", Bytes(std::begin(kTwoColourJpeg), std::end(kTwoColourJpeg)), 16, 8,
         halves(packRGBA(220, 40, 40, 255), packRGBA(30, 60, 210, 255)), 12},
        {"jpeg progressive", picture_test::jpeg({16, 8, JCS_RGB, true}, colourHalves), 16, 8,
         halves(packRGBA(220, 40, 40, 255), packRGBA(30, 60, 210, 255)), 6},
        {"jpeg grey",
         picture_test::jpeg({16, 8, JCS_GRAYSCALE}, [](int x, int) { return std::vector<unsigned>{x < 8 ? 40u : 200u}; }), 16,
         8, halves(packRGBA(40, 40, 40, 255), packRGBA(200, 200, 200, 255)), 4},
        // CMYK as the usual writers store it, inverted: red = C * K, and so on.
        {"jpeg cmyk",
         picture_test::jpeg({16, 8, JCS_CMYK},
                            [](int x, int) { return std::vector<unsigned>{200, 100, 50, x < 8 ? 255u : 128u}; }),
         16, 8, halves(packRGBA(200, 100, 50, 255), packRGBA(100, 50, 25, 255)), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Tells an encoder that produced nothing apart from a decoder that refused good data.
        ASSERT_FALSE(c.encoded.empty());
        Image image;
        ASSERT_TRUE(image.initWithImageData(c.encoded.data(), c.encoded.size()));
        EXPECT_EQ(image.getWidth(), c.width);
        EXPECT_EQ(image.getHeight(), c.height);
        // Four bytes a pixel whatever the source format, with no padding between rows: the 3x1 RGB
        // picture takes 12 bytes.
        EXPECT_EQ(image.getDataLen(), size_t(c.width * c.height * 4));
        // Holds for opaque pictures as well, where premultiplying changes nothing.
        EXPECT_TRUE(image.isPremultipliedAlpha());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                if (c.tolerance > 0 && (x == 7 || x == 8)) continue;  // ringing at the edge
                EXPECT_LE(channelDiff(image.pixelAt(x, y), c.expected[size_t(y * c.width + x)]), c.tolerance)
                    << "pixel " << x << "," << y << " = " << std::hex << image.pixelAt(x, y);
            }
    }
}

// Pictures made to break or overload a decoder: each is refused with no pixels and one
// log line saying why, and the ones over the size limits are refused on their header.
TEST(Image, RefusesCraftedBrokenOversizedAndOtherFormatPictures) {
    using picture_test::ihdr;
    using picture_test::pngChunk;
    using picture_test::pngOf;
    const Bytes jpegBytes(std::begin(kTwoColourJpeg), std::end(kTwoColourJpeg));
    // A complete picture that several broken variants below are made from. The largest sample is
    // 15 * 16 = 240, so it fits in 8 bits.
    const Bytes goodPng = picture_test::png(16, 16, 8, 6, false, [](uint32_t x, uint32_t y) {
        return std::vector<unsigned>{x * 16, y * 16, 128, 255};
    });
    const auto text = [](const std::string& t) { return Bytes(t.begin(), t.end()); };
    // Keeps the first n bytes. n must not exceed the size, or the end iterator runs past the
    // buffer.
    const auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };

    // The first Huffman table with all of its 16 code counts at 255: 4080 codes for a
    // table that holds 256.
    Bytes badHuffman = jpegBytes;
    // Offset of the marker that starts the Huffman table segment. Two marker bytes, two length
    // bytes and one table id come before the counts, so the 16 counts lie at dht + 5 up to, but
    // not including, dht + 21.
    const size_t dht = picture_test::jpegMarker(badHuffman, 0xC4);
    // An offset of 0 cannot be a table, since a JPEG begins with its start marker. Stopping here
    // keeps the fill below from overwriting the wrong bytes.
    ASSERT_NE(dht, 0u);
    std::fill(badHuffman.begin() + long(dht + 5), badHuffman.begin() + long(dht + 21), 255);
    // A JPEG cut off in the middle of its picture data.
    const Bytes cutJpeg = cut(jpegBytes, jpegBytes.size() - 8);
    // A start of frame claiming 4192 x 29956 and the start of a scan, with no tables and
    // no data.
    const Bytes tallJpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x04, 0x10, 0x60, 0x03, 0x01,
                            0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03,
                            0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xFF, 0xD9};
    // The same claiming 4096 x 4096: each side is allowed, their product is not.
    Bytes squareJpeg = tallJpeg;
    // Bytes 7 and 8 of the frame header hold the height, 9 and 10 the width, high byte first. 0x10
    // followed by 0x00 is 4096 for both, and 4096 * 4096 = 16777216 is over the 16000000 limit.
    squareJpeg[7] = squareJpeg[9] = 0x10;
    squareJpeg[8] = squareJpeg[10] = 0x00;
    // A progressive JPEG of 127 scans: the DC, then each of the 63 AC coefficients in two
    // steps.
    std::vector<jpeg_scan_info> scans = {{1, {0}, 0, 0, 0, 0}};
    // Coefficient k is first sent without its lowest bit (0, 1), then a second scan adds that bit
    // (1, 0). The pair has to stay in this order, because a refinement builds on the scan before
    // it. The total is 1 + 63 * 2 = 127.
    for (int k = 1; k < 64; ++k) {
        scans.push_back({1, {0}, k, k, 0, 1});
        scans.push_back({1, {0}, k, k, 1, 0});
    }
    // A picture of just 8x8 pixels, so the size limits cannot be what refuses it; the number of
    // scans is.
    const Bytes manyScans = picture_test::jpeg({8, 8, JCS_GRAYSCALE, false, 95, scans},
                                               [](int x, int y) { return std::vector<unsigned>{unsigned(x * y * 4)}; });
    // A 16-bit PNM (maximum value 65535) and one whose header numbers overflow an int.
    Bytes pnm16 = text("P6\n2 2\n65535\n");
    // Four pixels of three 2-byte samples, 24 bytes in all. The body is complete, so the refusal
    // comes from the format and not from missing data.
    pnm16.resize(pnm16.size() + 2 * 2 * 6, 0x7f);
    const Bytes pnmOverflow = text("P6\n99999999999999999999 99999999999999999999\n255\n\x01\x02");
    // Chunks that are not there or not right.
    Bytes badCrc = goodPng;
    // Counted from the end, the closing IEND chunk takes 12 bytes and the checksum before it 4, so
    // size - 16 is the first checksum byte. XOR with a value other than zero is certain to change
    // it.
    badCrc[badCrc.size() - 16] ^= 0x55;  // the picture data's checksum
    const Bytes zeroLengthData = pngOf({ihdr(4, 4, 8, 6, false), pngChunk("IDAT", {}), pngChunk("IEND", {})});
    const Bytes noData = pngOf({ihdr(4, 4, 8, 6, false), pngChunk("IEND", {})});
    // A row of this picture is 1 filter byte plus 4 * 4 sample bytes, 17 in total. The data
    // therefore unpacks without error but holds one row of the four.
    const Bytes shortData =
        pngOf({ihdr(4, 4, 8, 6, false), pngChunk("IDAT", picture_test::zlibPack(Bytes(17, 0))), pngChunk("IEND", {})});
    // Four rows of 1 filter byte and 4 indices are 20 bytes, all present. The missing palette is
    // the single defect.
    const Bytes noPalette = pngOf({ihdr(4, 4, 8, 3, false),
                                   pngChunk("IDAT", picture_test::zlibPack(Bytes(4 * 5, 0))), pngChunk("IEND", {})});
    // PNG allows bit depths of 1, 2, 4, 8 and 16, and for RGB just 8 and 16.
    const Bytes badDepth = pngOf({ihdr(4, 4, 3, 2, false), pngChunk("IEND", {})});

    struct Case {
        const char* name;
        Bytes bytes;
        const char* why;  // in the log line
    };
    // The expected text also fixes the order of the checks. 16384x16384 breaks both limits and
    // must be reported for its side, while 4096x4096 passes the side check and fails on the pixel
    // count. 4000 * 4000 is exactly 16000000, which is still allowed. Of the cut PNGs, 20 bytes
    // end inside the header chunk, and 20 bytes off the end remove the IEND chunk, the checksum
    // and the last 4 bytes of picture data.
    const Case cases[] = {
        {"jpeg with a Huffman table of 16 counts of 255", badHuffman, "broken JPEG"},
        {"jpeg cut short", cutJpeg, "broken JPEG"},
        {"jpeg of 127 scans", manyScans, "more than 100 scans"},
        {"jpeg claiming 4192x29956 in 37 bytes", tallJpeg, "4192x29956, over the limit of 4096 pixels a side"},
        {"jpeg claiming 4096x4096", squareJpeg, "4096x4096, over the limit of 16000000 pixels"},
        {"16-bit pnm", pnm16, "not a PNG or JPEG"},
        {"pnm with an overflowing header", pnmOverflow, "not a PNG or JPEG"},
        {"gif", text("GIF89a"), "not a PNG or JPEG"},
        {"png signature only", picture_test::pngSignature(), "broken PNG"},
        {"png cut inside its header", cut(goodPng, 20), "broken PNG"},
        {"png cut inside its data", cut(goodPng, goodPng.size() - 20), "broken PNG"},
        {"png with a bad checksum", badCrc, "broken PNG"},
        {"png with an empty data chunk", zeroLengthData, "broken PNG"},
        {"png without data", noData, "broken PNG"},
        {"png with too little data", shortData, "broken PNG"},
        {"palette png without a palette", noPalette, "broken PNG"},
        {"png of bit depth 3", badDepth, "broken PNG"},
        {"png claiming 16384x16384", picture_test::pngClaiming(16384, 16384), "over the limit of 4096 pixels a side"},
        {"png claiming 12336x12336", picture_test::pngClaiming(12336, 12336), "over the limit of 4096 pixels a side"},
        {"png claiming 4192x29956", picture_test::pngClaiming(4192, 29956), "over the limit of 4096 pixels a side"},
        {"png claiming 4096x4096", picture_test::pngClaiming(4096, 4096), "over the limit of 16000000 pixels"},
        // Exactly at the pixel limit the header passes, and the missing rows refuse it.
        {"png claiming 4000x4000", picture_test::pngClaiming(4000, 4000), "broken PNG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the line count below belongs to this picture alone.
        LogCapture capture;
        Image image;
        EXPECT_FALSE(image.initWithImageData(c.bytes.data(), c.bytes.size()));
        EXPECT_FALSE(image.hasData());
        EXPECT_EQ(image.getWidth(), 0);
        EXPECT_EQ(image.getHeight(), 0);
        const std::vector<std::string> lines = capture.texts(LogSink::Engine);
        // Has to be an ASSERT, because the lines below read lines[0]. One line exactly means that
        // a refusal is neither silent nor reported twice.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("Image: cannot decode"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

// The side limit follows the GL maximum texture size when that is smaller than 4096.
TEST(Image, SideLimitIsTheSmallerOfTheGpuLimitAnd4096) {
    // The limit is static and would carry over into later tests. A destructor sets it back to 0,
    // the value for an unknown GPU limit, however the test is left.
    struct Restore {
        ~Restore() { Image::setMaxTextureSize(0); }
    } restore;
    const auto grey = [](uint32_t w, uint32_t h) {
        // A grey ramp that starts again every 256 columns, so the value of a pixel can be worked
        // out from its column.
        return picture_test::png(w, h, 8, 0, false, [](uint32_t x, uint32_t) { return std::vector<unsigned>{x % 256}; });
    };
    struct Case {
        int gpu;  // 0: not known
        uint32_t w, h;
        bool decodes;
    };
    // Both limits are inclusive: 64 passes at a GPU limit of 64 and 65 fails. Width and height are
    // each tested on their own, with the other side at 1. A GPU limit of 16384 does not raise the
    // cap: 4097 is still refused.
    const Case cases[] = {
        {0, 4096, 1, true},  {0, 4097, 1, false}, {0, 1, 4097, false},  {64, 64, 64, true},
        {64, 65, 1, false},  {64, 1, 65, false},  {16384, 4096, 2, true}, {16384, 4097, 1, false},
    };
    LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gpu " << c.gpu << ", " << c.w << "x" << c.h);
        Image::setMaxTextureSize(c.gpu);
        // The GPU value counts when it is known and below 4096: 64 gives 64, while 0 and 16384
        // both give 4096.
        EXPECT_EQ(Image::maxPictureSide(), c.gpu > 0 && c.gpu < 4096 ? c.gpu : 4096);
        const Bytes file = grey(c.w, c.h);
        Image image;
        EXPECT_EQ(image.initWithImageData(file.data(), file.size()), c.decodes);
        EXPECT_EQ(image.getWidth(), c.decodes ? int(c.w) : 0);
        if (c.decodes) {
            // Value of the ramp in the last column, 255 for a width of 4096 and 63 for 64. Reading
            // that column shows that the row was decoded to its full width.
            const uint8_t v = uint8_t((c.w - 1) % 256);
            EXPECT_EQ(image.pixelAt(int(c.w) - 1, 0), packRGBA(v, v, v, 255));
        }
    }
}

// Covers the file, encoded-data and raw-data ways of filling an image, all held to the same empty
// result.
TEST(Image, MissingTruncatedOrGarbageInputFailsWithNoPixels) {
    media_test::TempDir dir;
    std::vector<unsigned char> png = media_test::solidPng(16, 16, 1, 2, 3);
    std::vector<unsigned char> truncated(png.begin(), png.begin() + long(png.size() / 2));
    std::vector<unsigned char> garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
    media_test::writeFile(dir.file("truncated.png"), truncated);
    media_test::writeFile(dir.file("empty.png"), {});

    struct Case {
        const char* name;
        // Runs the init under test on an image that already holds a picture.
        std::function<bool(Image&)> init;
    };
    // The raw case passes 12 bytes for a 2x2 picture, which needs 2 * 2 * 4 = 16. The null case
    // gives a length of 10, so a check of the length alone would not catch it.
    const Case cases[] = {
        {"missing file", [&](Image& i) { return i.initWithImageFile(dir.file("absent.png")); }},
        {"folder", [&](Image& i) { return i.initWithImageFile(dir.path().string()); }},
        {"empty file", [&](Image& i) { return i.initWithImageFile(dir.file("empty.png")); }},
        {"truncated file", [&](Image& i) { return i.initWithImageFile(dir.file("truncated.png")); }},
        {"truncated bytes", [&](Image& i) { return i.initWithImageData(truncated.data(), truncated.size()); }},
        {"garbage bytes", [&](Image& i) { return i.initWithImageData(garbage.data(), garbage.size()); }},
        {"null bytes", [&](Image& i) { return i.initWithImageData(nullptr, 10); }},
        {"raw size mismatch", [&](Image& i) { return i.initWithRawData(garbage.data(), garbage.size(), 2, 2, true); }},
    };
    LogCapture capture;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Image image;
        // A failed init also clears what an earlier success left.
        ASSERT_TRUE(image.initWithImageData(png.data(), png.size()));
        EXPECT_FALSE(c.init(image));
        EXPECT_FALSE(image.hasData());
        EXPECT_EQ(image.getData(), nullptr);
        EXPECT_EQ(image.getWidth(), 0);
        // The target folder exists, so it is the lack of pixels that makes saving fail.
        EXPECT_EQ(image.saveToFile(dir.file("out.png")), false);
    }
}

TEST(Image, DecodesFromFileAndWritesPngWithOrWithoutAlpha) {
    media_test::TempDir dir;
    // 2x1: opaque (10, 200, 30) and (255, 0, 0) at alpha 64.
    std::vector<unsigned char> px = {10, 200, 30, 255, 255, 0, 0, 64};
    media_test::writeFile(dir.file("in.png"), encodePng(2, 1, 4, px));

    Image image;
    ASSERT_TRUE(image.initWithImageFile(dir.file("in.png")));
    // The image remembers the path it was loaded from.
    EXPECT_EQ(image.getFilePath(), dir.file("in.png"));
    EXPECT_EQ(image.pixelAt(1, 0), packRGBA(64, 0, 0, 64));  // premultiplied in memory
    // The width is 2, so x = 2 is one past the last column and reads as 0 instead of touching
    // memory outside the buffer.
    EXPECT_EQ(image.pixelAt(2, 0), 0u);                       // out of range

    struct Case {
        bool toRGB;
        int channels;
        std::vector<unsigned char> expected;  // straight colour, as stored in the file
    };
    // The second pixel is (64, 0, 0, 64) in memory. Without alpha those premultiplied values are
    // written as they are, 64, 0, 0. With alpha the colour is divided back, 64 * 255 / 64 = 255.
    // Both cases save the same image one after the other, so the first save must not change its
    // pixels.
    const Case cases[] = {
        {true, 3, {10, 200, 30, 64, 0, 0}},
        {false, 4, {10, 200, 30, 255, 255, 0, 0, 64}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toRGB ? "rgb" : "rgba");
        const std::string out = dir.file(c.toRGB ? "rgb.png" : "rgba.png");
        ASSERT_TRUE(image.saveToFile(out, c.toRGB));
        std::vector<unsigned char> bytes;
        {
            std::ifstream f(out, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(f), {});
        }
        // Image would turn both files into premultiplied RGBA, so the check reads the samples and
        // channel count as the file stores them.
        const picture_test::FilePixels back = picture_test::readPngFile(bytes);
        EXPECT_EQ(back.width, 2);
        EXPECT_EQ(back.height, 1);
        EXPECT_EQ(back.channels, c.channels);
        EXPECT_EQ(back.samples, c.expected);
    }
    // Saving does not create missing folders; it reports failure.
    EXPECT_FALSE(image.saveToFile(dir.file("no/such/folder/x.png")));
}
