// The picture decoder (Image::initWithImageData) on what the server and other players send:
//
//   BM_RefuseClaimedSize/<kind>  a file of a few dozen bytes whose header claims a picture
//                                over the limits (16384 x 16384 PNG, 4192 x 29956 JPEG):
//                                refused on its header, the Time column is the time per file.
//   BM_DecodePng/<side>          an RGBA PNG of side x side, like the art set's pictures:
//                                megapixels decoded per second.
//   BM_DecodeJpeg/<side>         a colour JPEG of side x side (quality 90): megapixels per
//                                second.
#include <benchmark/benchmark.h>

#include "../tests/engine/PictureBytes.h"
#include "base/Log.h"
#include "image/Image.h"

namespace {

using picture_test::Bytes;

void decodeOnce(benchmark::State& state, const Bytes& file, bool decodes) {
    vantor::Image image;
    if (image.initWithImageData(file.data(), file.size()) != decodes) state.SkipWithError("unexpected result");
}

void BM_RefuseClaimedSize(benchmark::State& state) {
    const Bytes png = picture_test::pngClaiming(16384, 16384);
    const Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x75, 0x04, 0x10, 0x60, 0x03, 0x01,
                        0x11, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xDA, 0x00, 0x0C, 0x03,
                        0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xFF, 0xD9};
    const Bytes& file = state.range(0) == 0 ? png : jpeg;
    state.SetLabel(state.range(0) == 0 ? "png 16384x16384" : "jpeg 4192x29956");
    vantor::LogCapture quiet;
    for (auto _ : state) {
        decodeOnce(state, file, false);
        quiet.clear();
    }
}
BENCHMARK(BM_RefuseClaimedSize)->Arg(0)->Arg(1);

void perMegapixel(benchmark::State& state, const Bytes& file, int side) {
    for (auto _ : state) decodeOnce(state, file, true);
    const double megapixels = double(side) * double(side) / 1e6 * double(state.iterations());
    state.counters["megapixels"] = benchmark::Counter(megapixels, benchmark::Counter::kIsRate);
}

void BM_DecodePng(benchmark::State& state) {
    const int side = int(state.range(0));
    const Bytes file = picture_test::png(uint32_t(side), uint32_t(side), 8, 6, false, [](uint32_t x, uint32_t y) {
        return std::vector<unsigned>{x % 256, y % 256, (x + y) % 256, (x / 16 + y / 16) % 2 ? 255u : 128u};
    });
    perMegapixel(state, file, side);
}
BENCHMARK(BM_DecodePng)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const int side = int(state.range(0));
    const Bytes file = picture_test::jpeg({side, side, JCS_RGB, false, 90}, [](int x, int y) {
        return std::vector<unsigned>{unsigned(x % 256), unsigned(y % 256), unsigned((x + y) % 256)};
    });
    perMegapixel(state, file, side);
}
BENCHMARK(BM_DecodeJpeg)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
