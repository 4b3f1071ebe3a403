// Pictures reach the decoder from the server and from other players: decode any bytes
// with the game's limits, and once more with a small side limit so that short inputs
// also reach the refusals. A picture that decodes must be exactly as large as it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "image/PictureDecoder.h"

using vantor::picture::Decoded;
using vantor::picture::Limits;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const Limits limits : {Limits{4096, 16000000}, Limits{16, 200}}) {
        Decoded out;
        std::string why;
        if (vantor::picture::decode(data, size, limits, out, why)) {
            if (out.width < 1 || out.height < 1 || out.width > limits.maxSide || out.height > limits.maxSide ||
                uint64_t(out.width) * uint64_t(out.height) > limits.maxPixels ||
                out.rgba.size() != size_t(out.width) * size_t(out.height) * 4)
                std::abort();
        } else if (why.empty() || !out.rgba.empty()) {
            std::abort();
        }
    }
    return 0;
}
