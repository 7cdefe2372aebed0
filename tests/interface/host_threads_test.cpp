// What a host's own threads and processes may do to a plug-in: set
// parameters while a frame renders, and fork.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "forked_child.h"
#include "plugin_host.h"
#include "plugin_list.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes gradient(uint32_t w, uint32_t h, int c, int t) {
    Bytes f(size_t(w) * h * c);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 7 + (i / 97) * 13 + t * 29);
    return f;
}

// Frames large enough that the thread pool serves them.
Bytes renderFrames(const LoadedPlugin& p, int frames) {
    FFInstanceID inst = p.instantiate(256, 128, FF_DEPTH_32);
    if (!inst) return {};
    Bytes out;
    for (int t = 0; t < frames; ++t) {
        Bytes f = gradient(256, 128, 4, t);
        if (p.processFrame(inst, f) != FF_SUCCESS) return {};
        out = f;
    }
    p.deInstantiate(inst);
    return out;
}

class HostThreads : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.ok()) << dlerror(); }
    LoadedPlugin plugin{GetParam()};
};

// A value set on one thread while a frame renders on another stands: the
// frame's clamping never writes an older value back over it.
TEST_P(HostThreads, ParameterSetDuringAFrameIsNotLost) {
    FFInstanceID inst = plugin.instantiate(16, 8, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    std::atomic<bool> started{false};
    std::atomic<int> frames{0};
    std::thread renderer([&] {
        Bytes f = gradient(16, 8, 4, 0);
        started = true;
        for (int t = 0; t < 3000; ++t, ++frames) plugin.processFrame(inst, f);
    });
    while (!started) std::this_thread::yield();
    int lost = 0;
    for (int i = 0; frames < 3000; ++i) {
        // An out-of-range value invites a clamp; the in-range one after it must stay.
        plugin.setParameter(inst, 0, 1.5f);
        const float v = float(i % 1000) / 1000.0f;
        plugin.setParameter(inst, 0, v);
        if (plugin.getParameter(inst, 0) != v) ++lost;
    }
    renderer.join();
    EXPECT_EQ(lost, 0);
    // After a frame the slot shows the clamped value.
    plugin.setParameter(inst, 0, 1.5f);
    Bytes f = gradient(16, 8, 4, 0);
    EXPECT_EQ(plugin.processFrame(inst, f), FF_SUCCESS);
    EXPECT_EQ(plugin.getParameter(inst, 0), 1.0f);
    EXPECT_EQ(plugin.deInstantiate(inst), FF_SUCCESS);
}

// A NaN with the bits of FF_FAIL is kept as the plain quiet NaN, so that
// getParameter never answers what a host reads as failure.
TEST_P(HostThreads, NaNWithTheBitsOfFailIsStoredAsQuietNaN) {
    FFInstanceID inst = plugin.instantiate(4, 4, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    float failBits;
    const uint32_t ones = 0xFFFFFFFFu;
    std::memcpy(&failBits, &ones, 4);
    EXPECT_EQ(plugin.setParameter(inst, 0, failBits), FF_SUCCESS);
    EXPECT_EQ(plugin.call(FF_GETPARAMETER, mixedU(0), inst).UIntValue, 0x7FC00000u);
    EXPECT_EQ(plugin.deInstantiate(inst), FF_SUCCESS);
}

#ifndef _WIN32  // Windows has no fork
// After the host forks, the child renders the same bytes and does not hang,
// though the worker threads of the parent are not there.
TEST_P(HostThreads, RendersInAForkedChild) {
    const Bytes expected = renderFrames(plugin, 3);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(checkInForkedChild([&] { return renderFrames(plugin, 3) == expected; }), "")
        << "the child rendered other bytes";
}
#endif

std::vector<std::string> pluginNames() { return {VYR_PLUGIN_NAMES}; }

INSTANTIATE_TEST_SUITE_P(Plugins, HostThreads, testing::ValuesIn(pluginNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vyr::test
