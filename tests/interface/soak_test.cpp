// Ten thousand lives of every plug-in, each through instantiate, parameters,
// frames of all three kinds and deInstantiate, leave the heap as they found it.
#include <gtest/gtest.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "caller_frame_set.h"
#include "plugin_host.h"
#include "plugin_list.h"

// The heap is measured where the C library can tell how much of it is in use,
// and not under the sanitizers, which keep their own heap and leak check. The
// i386 build runs under emulation, where the soak would only repeat the
// native one's finding at many times its cost.
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__i386__)
#define VYR_NO_HEAP_MEASURE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VYR_NO_HEAP_MEASURE 1
#endif
#endif

namespace vyr::test {
namespace {

constexpr int kCycles = 10000;
constexpr int kWarmUp = 100;
// Any leak of a cycle, however small, costs at least a chunk header of 16
// bytes each time: 160 KB over the soak. Less than this is the runtime's own
// bookkeeping (thread-local caches and the like).
constexpr size_t kSlack = 64 * 1024;

size_t heapInUse() {
#ifdef VYR_NO_HEAP_MEASURE
    return 0;
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

// One life: a format of the cycle's own (odd sizes, both depths, now and then
// one large enough for the thread pool), every parameter set, then a frame
// through processFrame, processFrameCopy and a caller's frame set.
void live(const LoadedPlugin& p, int cycle, uint32_t params) {
    const bool large = cycle % 50 == 0;
    const int w = large ? 160 : 3 + cycle % 13, h = large ? 120 : 1 + cycle % 7;
    const uint32_t depth = cycle % 2 ? FF_DEPTH_32 : FF_DEPTH_24;
    const int c = depth == FF_DEPTH_32 ? 4 : 3;
    FFInstanceID inst = p.instantiate(uint32_t(w), uint32_t(h), depth);
    ASSERT_NE(inst, nullptr);
    for (uint32_t i = 0; i < params; ++i) p.setParameter(inst, i, float((cycle + int(i) * 7) % 11) / 10.0f);
    std::vector<uint8_t> frame = pattern(size_t(w) * h * c, cycle), out(frame.size());
    ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
    ASSERT_EQ(p.processFrameCopy(inst, frame, out), FF_SUCCESS);
    CallerFrameSet set(w, h, c);
    p.callP(FF_PROCESSFRAMEMULTI, &set.set, inst);
    ASSERT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

class Soak : public testing::TestWithParam<std::string> {};

TEST_P(Soak, TenThousandLivesLeaveTheHeapAsFound) {
#ifdef VYR_NO_HEAP_MEASURE
    GTEST_SKIP() << "the heap is measured in the native x86-64 build";
#endif
    LoadedPlugin p(GetParam());
    ASSERT_TRUE(p.ok()) << dlerror();
    const uint32_t params = p.callU(FF_GETNUMPARAMETERS, 0);
    for (int i = 0; i < kWarmUp; ++i) ASSERT_NO_FATAL_FAILURE(live(p, i, params));
    const size_t before = heapInUse();
    for (int i = 0; i < kCycles; ++i) ASSERT_NO_FATAL_FAILURE(live(p, i, params));
    const size_t after = heapInUse();
    EXPECT_LE(after, before + kSlack) << "the heap grew by " << (after - before) << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Plugins, Soak, testing::ValuesIn(std::vector<std::string>{VYR_PLUGIN_NAMES}),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vyr::test
