#include "platform/Random.h"

#include <mutex>
#include <random>
#include <utility>

namespace vantor {
namespace {

struct Source {
    std::mutex mutex;
    std::mt19937 engine{std::random_device{}()};
};

Source& source() {
    static Source s;
    return s;
}

} // namespace

float randomFloat(float min, float max) {
    if (min > max) std::swap(min, max);
    Source& s = source();
    std::uint32_t bits;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        bits = s.engine();
    }
    // bits / (2^32 - 1) reaches both 0 and 1, so both ends are possible. Rounding the
    // double result to float cannot leave [min, max]: both ends are floats themselves.
    double u = static_cast<double>(bits) / static_cast<double>(std::mt19937::max());
    double value = static_cast<double>(min) + (static_cast<double>(max) - static_cast<double>(min)) * u;
    float f = static_cast<float>(value);
    return f < min ? min : (f > max ? max : f);
}

int randomInt(int min, int max) {
    if (min > max) std::swap(min, max);
    Source& s = source();
    std::uniform_int_distribution<int> dist(min, max);
    std::lock_guard<std::mutex> lock(s.mutex);
    return dist(s.engine);
}

void seedRandom(std::uint32_t seed) {
    Source& s = source();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.engine.seed(seed);
}

} // namespace vantor
