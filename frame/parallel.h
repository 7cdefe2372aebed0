// Parallel loops with a static schedule: one contiguous block of iterations
// per thread, the calling thread included; serial when the runtime declines
// to fork.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace vyr {

// Below this much work (pixels or bytes) waking the thread team costs more
// than it saves; the loop then runs on the calling thread.
constexpr int64_t kParallelMinWork = 16384;

// body(begin, end) runs once per thread on its own block of [0, count).
// `work` measures the whole loop when an iteration is more than one pixel.
template <class Body>
void staticParallelBlocks(int64_t count, Body&& body, int64_t work = -1) {
    if (count <= 0) return;
    if (work < 0) work = count;
#ifdef _OPENMP
#pragma omp parallel if (work >= kParallelMinWork)
    {
        const int64_t threads = omp_get_num_threads();
        const int64_t t = omp_get_thread_num();
        const int64_t begin = count * t / threads;
        const int64_t end = count * (t + 1) / threads;
        if (begin < end) body(begin, end);
    }
#else
    (void)work;
    body(int64_t{0}, count);
#endif
}

// body(i) for every i in [0, count), in static blocks.
template <class Body>
void staticParallelFor(int64_t count, Body&& body) {
    staticParallelBlocks(count, [&](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; ++i) body(i);
    });
}

// memcpy of a whole frame, split over the thread team: one thread cannot
// draw the memory bandwidth that a frame of several megabytes needs.
inline void parallelCopy(void* dst, const void* src, size_t bytes) {
    constexpr size_t kChunk = size_t(1) << 16;
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    staticParallelBlocks(
        int64_t((bytes + kChunk - 1) / kChunk),
        [&](int64_t begin, int64_t end) {
            const size_t from = size_t(begin) * kChunk, to = std::min(bytes, size_t(end) * kChunk);
            std::memcpy(d + from, s + from, to - from);
        },
        int64_t(bytes / 16));
}

}  // namespace vyr
