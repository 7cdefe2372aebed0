// The parallel loops of every plug-in, decided in one place. An effect states
// a frame's work as passes in order; runPasses runs them all in one parallel
// region, each pass finished on every thread before the next begins, its
// items handed out in small chunks to whichever thread is free:
//
//     runPasses(pass(height, [&](int64_t y0, int64_t y1) { ... }, width),
//               once([&] { ... }),
//               pass(pixels, [&](int64_t i0, int64_t i1) { ... }));
//
// Work too small to share stays on the calling thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#ifdef _OPENMP
#include <omp.h>
#endif

#include "platform.h"

namespace vyr {

// Below this much work (pixels or bytes) waking the thread team costs more
// than it saves; the passes then run on the calling thread. The fuzz build
// lowers it, so that small frames go to the thread team too.
#ifndef VYR_PARALLEL_MIN_WORK
#define VYR_PARALLEL_MIN_WORK 16384
#endif
constexpr int64_t kParallelMinWork = VYR_PARALLEL_MIN_WORK;

// body(begin, end) over bands of [0, count); workPerItem measures an item
// (a row of w pixels is w).
template <class Body>
struct Pass {
    int64_t count;
    int64_t workPerItem;
    Body body;
};

template <class Body>
Pass<std::decay_t<Body>> pass(int64_t count, Body&& body, int64_t workPerItem = 1) {
    return {count, workPerItem, std::forward<Body>(body)};
}

// A step that runs once, on one thread, between two passes.
template <class Fn>
struct Once {
    Fn fn;
};

template <class Fn>
Once<std::decay_t<Fn>> once(Fn&& fn) {
    return {std::forward<Fn>(fn)};
}

namespace detail {

template <class Body>
int64_t workOf(const Pass<Body>& p) {
    return p.count > 0 ? p.count * std::max<int64_t>(p.workPerItem, 1) : 0;
}
template <class Fn>
int64_t workOf(const Once<Fn>&) {
    return 0;
}

// How much work (pixels or bytes) one chunk of a pass carries. Threads take
// chunks one at a time from a shared counter, so a thread that loses its core
// to another process holds up one chunk, not a fixed share of the frame. The
// fuzz build makes chunks small and odd, so that small frames are cut too.
#ifndef VYR_PARALLEL_CHUNK_WORK
#define VYR_PARALLEL_CHUNK_WORK 16384
#endif
constexpr int64_t kChunkWork = VYR_PARALLEL_CHUNK_WORK;

template <class Body>
void runShare(const Pass<Body>& p, std::atomic<int64_t>& next) {
    if (p.count <= 0) return;
    const int64_t chunk = std::max<int64_t>(1, kChunkWork / std::max<int64_t>(p.workPerItem, 1));
    for (;;) {
        const int64_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
        if (begin >= p.count) return;
        p.body(begin, std::min(p.count, begin + chunk));
    }
}
template <class Fn>
void runShare(const Once<Fn>& s, std::atomic<int64_t>& next) {
    if (next.fetch_add(1, std::memory_order_relaxed) == 0) s.fn();
}

inline void barrier() {
#ifdef _OPENMP
#pragma omp barrier
#endif
}

template <class First, class... Rest>
void runInOrder(std::atomic<int64_t>* next, const First& first, const Rest&... rest) {
    runShare(first, *next);
    if constexpr (sizeof...(Rest) > 0) {
        barrier();
        runInOrder(next + 1, rest...);
    }
}

}  // namespace detail

template <class... Steps>
void runPasses(const Steps&... steps) {
    static_assert(sizeof...(Steps) > 0);
    const int64_t work = std::max({detail::workOf(steps)...});
    std::atomic<int64_t> next[sizeof...(Steps)] = {};
#ifdef _OPENMP
#pragma omp parallel if (work >= kParallelMinWork && !inForkedChild())
    detail::runInOrder(next, steps...);
#else
    (void)work;
    detail::runInOrder(next, steps...);
#endif
}

// A pass that copies bytes: one thread cannot draw the memory bandwidth that a
// frame of several megabytes needs.
inline auto copyPass(void* dst, const void* src, size_t bytes) {
    constexpr size_t kChunk = size_t(1) << 16;
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    return pass(
        int64_t((bytes + kChunk - 1) / kChunk),
        [=](int64_t begin, int64_t end) {
            const size_t from = size_t(begin) * kChunk, to = std::min(bytes, size_t(end) * kChunk);
            std::memcpy(d + from, s + from, to - from);
        },
        int64_t(kChunk / 16));
}

inline void parallelCopy(void* dst, const void* src, size_t bytes) { runPasses(copyPass(dst, src, bytes)); }

}  // namespace vyr
