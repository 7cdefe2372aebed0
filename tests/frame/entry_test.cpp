// Loading a plug-in sets flush-to-zero and denormals-are-zero on the loading
// thread. Its own executable, so the library is loaded here for the first time.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <thread>

#include "plugin_host.h"

namespace vyr::test {
namespace {

TEST(LibraryEntry, SetsFlushToZeroOnTheLoadingThread) {
    unsigned before = 0, after = 0;
    std::thread loader([&] {
        _mm_setcsr(0x1F80);  // the power-on default: no FTZ, no DAZ
        before = _mm_getcsr();
        LoadedPlugin plugin("VyrBeamPulse1");
        ASSERT_TRUE(plugin.ok());
        after = _mm_getcsr();
    });
    loader.join();
    EXPECT_EQ(before & 0x8040u, 0u);
    EXPECT_EQ(after & 0x8000u, 0x8000u) << "flush-to-zero";
    EXPECT_EQ(after & 0x0040u, 0x0040u) << "denormals-are-zero";
}

}  // namespace
}  // namespace vyr::test
