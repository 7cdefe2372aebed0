// Parallel loops with a static schedule: one contiguous block of iterations
// per thread, the calling thread included; serial when the runtime declines
// to fork.
#pragma once

#include <cstdint>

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

}  // namespace vyr
