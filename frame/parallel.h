// The parallel loops of every plug-in, decided in one place (parallel.cpp
// holds the thread pool and why it is built so). An effect states a frame's
// work as passes in order; runPasses runs them on all cores, each pass
// finished before the next begins, its items handed out in small chunks to
// whichever thread is free:
//
//     runPasses(pass(height, [&](int64_t y0, int64_t y1) { ... }, width),
//               once([&] { ... }),
//               pass(pixels, [&](int64_t i0, int64_t i1) { ... }));
//
// Work too small to share stays on the calling thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vyr {

// Below this much work (pixels or bytes) waking the thread pool costs more
// than it saves; the passes then run on the calling thread. The fuzz build
// lowers it, so that small frames go to the pool too.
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

// A step as the thread pool runs it: items [0, count) in chunks of `chunk`,
// each chunk through run(body, begin, end).
struct Step {
    int64_t count;
    int64_t chunk;
    void (*run)(const void* body, int64_t begin, int64_t end);
    const void* body;
};

// How much work (pixels or bytes) one chunk of a pass carries. Threads take
// chunks one at a time, so a thread that loses its core to another process
// holds up one chunk, not a share of the frame. Against chunks of 16384 at
// 1920 x 1080 x 32 (medians in memcpy times, unloaded / beside two busy
// processes): TrailDecay1 0.97/1.57 against 1.17/1.65, MirrorSelf1 3.73/4.93
// against 4.27/5.86, Halo1 1.19/1.69 against 1.21/1.90, RingsMosaic3
// 1.44/1.94 against 1.26/1.75. The fuzz build makes chunks small and odd, so
// that small frames are cut too.
#ifndef VYR_PARALLEL_CHUNK_WORK
#define VYR_PARALLEL_CHUNK_WORK 4096
#endif
constexpr int64_t kChunkWork = VYR_PARALLEL_CHUNK_WORK;

template <class Body>
Step stepOf(const Pass<Body>& p) {
    return {std::max<int64_t>(p.count, 0), std::max<int64_t>(1, kChunkWork / std::max<int64_t>(p.workPerItem, 1)),
            [](const void* body, int64_t begin, int64_t end) { (*static_cast<const Body*>(body))(begin, end); },
            &p.body};
}
template <class Fn>
Step stepOf(const Once<Fn>& s) {
    return {1, 1, [](const void* fn, int64_t, int64_t) { (*static_cast<const Fn*>(fn))(); }, &s.fn};
}

template <class Body>
int64_t workOf(const Pass<Body>& p) {
    return p.count > 0 ? p.count * std::max<int64_t>(p.workPerItem, 1) : 0;
}
template <class Fn>
int64_t workOf(const Once<Fn>&) {
    return 0;
}

// Runs the steps in order, each finished before the next begins: on the
// calling thread alone when `shared` is false, else on the thread pool too.
void runSteps(const Step* steps, int count, bool shared);

}  // namespace detail

template <class... Steps>
void runPasses(const Steps&... steps) {
    static_assert(sizeof...(Steps) > 0);
    const detail::Step list[] = {detail::stepOf(steps)...};
    const int64_t work = std::max({detail::workOf(steps)...});
    detail::runSteps(list, int(sizeof...(Steps)), work >= kParallelMinWork);
}

// The threads that may serve one frame, the calling thread included.
int threadCount();

// Tests cap the threads that serve a frame (1: the calling thread alone);
// 0 lifts the cap.
void limitThreads(int threads);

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
