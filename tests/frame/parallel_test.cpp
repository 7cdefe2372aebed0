// The thread pool behind runPasses: every item of every step exactly once,
// each step after the one before it, from one host thread or several, nested,
// and on one thread when capped.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "parallel.h"
#include "platform.h"

namespace vyr {
namespace {

// Three steps over n items, each reading what the step before wrote: a step
// that began before the previous one ended would read zeros.
std::vector<int64_t> threeSteps(int64_t n, int64_t workPerItem) {
    std::vector<int64_t> a(size_t(n), 0), b(size_t(n), 0), c(size_t(n), 0);
    std::atomic<int> onceRuns{0};
    int64_t sumA = 0;
    runPasses(pass(n, [&](int64_t i0, int64_t i1) {
                  for (int64_t i = i0; i < i1; ++i) a[size_t(i)] += i + 1;
              }, workPerItem),
              once([&] {
                  ++onceRuns;
                  for (int64_t v : a) sumA += v;
              }),
              pass(n, [&](int64_t i0, int64_t i1) {
                  // Reads far from its own items: every item of step one must be done.
                  for (int64_t i = i0; i < i1; ++i) b[size_t(i)] += a[size_t(n - 1 - i)] + sumA;
              }, workPerItem),
              pass(n, [&](int64_t i0, int64_t i1) {
                  for (int64_t i = i0; i < i1; ++i) c[size_t(i)] += b[size_t((i * 7919) % n)];
              }, workPerItem));
    EXPECT_EQ(onceRuns.load(), 1);
    return c;
}

std::vector<int64_t> expectedThreeSteps(int64_t n) {
    const int64_t sumA = n * (n + 1) / 2;
    std::vector<int64_t> c(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        const int64_t j = (i * 7919) % n;
        c[size_t(i)] = (n - j) + sumA;
    }
    return c;
}

TEST(Parallel, StepsInOrderEveryItemOnce) {
    struct Case {
        int64_t items, workPerItem;
    };
    // Below the sharing limit, one chunk, many chunks, chunks of one item.
    for (const Case c : {Case{100, 1}, Case{20000, 1}, Case{300000, 1}, Case{5000, 4096}, Case{777, 100000}}) {
        SCOPED_TRACE(testing::Message() << c.items << " items of " << c.workPerItem);
        EXPECT_EQ(threeSteps(c.items, c.workPerItem), expectedThreeSteps(c.items));
    }
}

TEST(Parallel, EmptyPassesAndCappedThreads) {
    int ran = 0;
    runPasses(pass(0, [&](int64_t, int64_t) { ++ran; }, 1 << 20), pass(-5, [&](int64_t, int64_t) { ++ran; }));
    EXPECT_EQ(ran, 0);
    limitThreads(1);
    EXPECT_EQ(threadCount(), 1);
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    runPasses(pass(1 << 20, [&](int64_t, int64_t) { elsewhere += std::this_thread::get_id() != self; }));
    EXPECT_EQ(elsewhere.load(), 0);
    limitThreads(0);
    EXPECT_EQ(threadCount(), std::min(processorCount(), 64));
}

// A pass that runs passes of its own runs them on its own thread, without
// waiting for the pool it is part of.
TEST(Parallel, NestedPassesRunOnTheirThread) {
    constexpr int64_t kOuter = 64, kInner = 40000;
    std::vector<std::vector<uint8_t>> rows(kOuter, std::vector<uint8_t>(kInner, 0));
    runPasses(pass(kOuter, [&](int64_t r0, int64_t r1) {
        for (int64_t r = r0; r < r1; ++r)
            runPasses(pass(kInner, [&, r](int64_t i0, int64_t i1) {
                for (int64_t i = i0; i < i1; ++i) rows[size_t(r)][size_t(i)] += uint8_t(r + i);
            }));
    }, kInner));
    for (int64_t r = 0; r < kOuter; ++r)
        for (int64_t i = 0; i < kInner; i += 997) ASSERT_EQ(rows[size_t(r)][size_t(i)], uint8_t(r + i));
}

// Host threads that submit at once each get their own job done, whole.
TEST(Parallel, SeveralHostThreadsAtOnce) {
    std::vector<std::thread> hosts;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        hosts.emplace_back([&, t] {
            for (int k = 0; k < 20; ++k) wrong += threeSteps(50000 + t * 1000 + k, 1) != expectedThreeSteps(50000 + t * 1000 + k);
        });
    for (std::thread& h : hosts) h.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace vyr
