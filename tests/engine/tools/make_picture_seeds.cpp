// Writes the seeds of the picture decoder's fuzz target, one of each kind of PNG and JPEG
// the decoder reads, with the tests' own picture writers:
//   engine_make_picture_seeds <folder>     (the committed seeds live in fuzz/corpus/picture)
#include <cstdio>
#include <fstream>
#include <string>

#include "PictureBytes.h"

using namespace picture_test;

// Encodes ten small pictures in memory, then writes them one by one into the folder given as the
// only argument. The folder must already exist, since opening a file does not create it; files of
// the same name are replaced. A wrong argument count returns 2, and the first failed write returns
// 1, leaving the earlier files in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    // Samples must fit eight bits: in the 9 by 7 picture the last pixel gives 240, 180, 200 and
    // 255 - 8 * 6 * 4 = 63. A larger picture could wrap the unsigned alpha.
    const auto gradient = [](uint32_t x, uint32_t y) { return std::vector<unsigned>{x * 30, y * 30, 200, 255 - x * y * 4}; };
    const auto halves = [](int x, int) {
        return x < 8 ? std::vector<unsigned>{220, 40, 40} : std::vector<unsigned>{30, 60, 210};
    };
    // The palette picture's indices are (x + y) % 3, so 0 to 2, matching the three colours in PLTE
    // and the three alphas in tRNS.
    const struct {
        const char* name;
        Bytes bytes;
    } seeds[] = {
        {"rgba.png", png(8, 8, 8, 6, false, gradient)},
        {"interlaced.png", png(9, 7, 8, 6, true, gradient)},
        {"rgb16.png", png(4, 3, 16, 2, false, [](uint32_t x, uint32_t y) { return std::vector<unsigned>{x * 9000, y * 9000, 40000}; })},
        {"palette.png", png(6, 4, 4, 3, false, [](uint32_t x, uint32_t y) { return std::vector<unsigned>{(x + y) % 3}; },
                            {pngChunk("PLTE", {250, 120, 10, 0, 0, 200, 0, 255, 0}), pngChunk("tRNS", {255, 128, 0})})},
        {"grey.png", png(10, 2, 1, 0, false, [](uint32_t x, uint32_t) { return std::vector<unsigned>{x % 2}; })},
        {"grey_alpha.png", png(5, 5, 8, 4, true, [](uint32_t x, uint32_t y) { return std::vector<unsigned>{x * 50, y * 60}; })},
        {"rgb.jpg", jpeg({16, 8, JCS_RGB}, halves)},
        {"progressive.jpg", jpeg({16, 16, JCS_RGB, true, 80},
                                 [](int x, int y) { return std::vector<unsigned>{unsigned(x * 15), unsigned(y * 15), 128}; })},
        {"grey.jpg", jpeg({8, 8, JCS_GRAYSCALE}, [](int x, int y) { return std::vector<unsigned>{unsigned(x * y * 4)}; })},
        {"cmyk.jpg", jpeg({8, 8, JCS_CMYK}, [](int x, int) { return std::vector<unsigned>{200, 100, 50, x < 4 ? 255u : 128u}; })},
    };
    for (const auto& seed : seeds) {
        const std::string path = std::string(argv[1]) + "/" + seed.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), std::streamsize(seed.bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one check after
        // flushing covers them all.
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
