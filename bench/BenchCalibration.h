// What the model benchmarks set their per-vertex costs beside, built with the same flags:
// the plainest per-point work of the runtime, x' = a x + c y + tx, y' = b x + d y + ty
// over packed float pairs, and the CPU time of the calling thread (the counters of Google
// Benchmark are CPU time too; a loaded machine stretches wall time, not this). The loop is
// the baseline build; the runtime's blend, affine and box-grid loops also carry an AVX2
// build that the loader picks where the processor has it (MESH2D_POINT_LOOP).
#pragma once

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "AMesh2DModel.h"
#include "model/ModelContext.h"

namespace benchcal {

// CPU time of this thread in microseconds.
inline double threadCpuMicros() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Out of line, so that the loop is compiled (and vectorised) once, as a runtime loop over
// arrays it cannot see into would be.
__attribute__((noinline)) inline void affinePairs(const float* __restrict src, float* __restrict dst, int n, float a,
                                                  float b, float c, float d, float tx, float ty) {
    for (int i = 0; i < n; ++i) {
        const float x = src[2 * i], y = src[2 * i + 1];
        dst[2 * i] = a * x + c * y + tx;
        dst[2 * i + 1] = b * x + d * y + ty;
    }
}

// The vertices a model draws in a frame, over all its drawables.
inline int drawnVertices(mesh2d::AMesh2DModel& model) {
    int vertices = 0;
    for (int i = 0; i < model.getModelContext()->getDrawDataCount(); ++i) {
        int n = 0;
        model.getTransformedPoints(i, &n);
        vertices += n;
    }
    return vertices;
}

// The calibration benchmark body: state.range(0) float pairs, one pass per iteration,
// the counter "point" the CPU time per pair.
inline void runAffineCalibration(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> src(2 * static_cast<size_t>(n)), dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<float>(i % 97) * 0.5f - 20.0f;
    float a = 0.96f, b = 0.28f, c = -0.28f, d = 0.96f;
    for (auto _ : state) {
        affinePairs(src.data(), dst.data(), n, a, b, c, d, 3.0f, -2.0f);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
        benchmark::DoNotOptimize(a);
    }
    state.counters["point"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}

}  // namespace benchcal
