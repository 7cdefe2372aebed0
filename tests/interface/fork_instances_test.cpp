// A host that forks while another of its threads makes and ends instances:
// whatever the plug-in held at that moment, the child makes an instance at once.
#include <gtest/gtest.h>

#ifndef _WIN32  // Windows has no fork
#include <atomic>
#include <string>
#include <thread>

#include "forked_child.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

class ForkDuringInstances : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.ok()) << dlerror(); }
    LoadedPlugin plugin{GetParam()};
};

TEST_P(ForkDuringInstances, ChildMakesAnInstance) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator keeps its locks across fork: a child forked while "
                    "another thread allocates may wait on one for ever";
#endif
    std::atomic<bool> stop{false};
    std::atomic<int> lives{0};
    // Small frames of changing sizes: most instances need tables of their own.
    std::thread host([&] {
        for (uint32_t i = 0; !stop; ++i)
            if (FFInstanceID inst = plugin.instantiate(8 + i % 29, 4 + i % 13, FF_DEPTH_32)) {
                plugin.deInstantiate(inst);
                ++lives;
            }
    });
    while (lives == 0) std::this_thread::yield();
    std::string fault;
    int forks = 0;
    for (; forks < 100 && fault.empty(); ++forks)
        fault = checkInForkedChild(
            [&] {
                FFInstanceID inst = plugin.instantiate(24, 16, FF_DEPTH_24);
                return inst && plugin.deInstantiate(inst) == FF_SUCCESS;
            },
            10);
    stop = true;
    host.join();
    EXPECT_EQ(fault, "") << "at fork " << forks;
}

INSTANTIATE_TEST_SUITE_P(Mirrors, ForkDuringInstances,
                         testing::Values("VyrMirrorSelf1", "VyrMirrorTints1", "VyrMirrorWait1"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vyr::test
#endif
