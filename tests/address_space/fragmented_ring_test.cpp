// A 32-bit host's address space once its libraries, textures and threads are
// placed: free memory only in holes of 256 MiB. A process of its own, as the
// cut lasts until it ends.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

#include "caller_frame_set.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

#if defined(__linux__)

constexpr size_t kHoleBytes = size_t(256) << 20;
constexpr int kHoles = 7;  // 1.75 GiB free in all

// Reserves every free page of the address space, then frees holes of
// kHoleBytes, each followed by one page that stays reserved, so that no two
// holes meet.
class FragmentedAddressSpace {
public:
    FragmentedAddressSpace() {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        // Room for the lists before the heap has nowhere left to grow.
        constexpr size_t kRanges = 4096;
        std::vector<Range> reserved;
        reserved.reserve(kRanges);
        fKept.reserve(kRanges + kHoles);
        for (size_t size = size_t(1) << (sizeof(void*) * 8 - 2); size >= page; size /= 2)
            while (reserved.size() < kRanges)
                if (void* p = reserve(size))
                    reserved.push_back({static_cast<uint8_t*>(p), size});
                else
                    break;
        for (Range r : reserved) {
            while (fHoles < kHoles && r.bytes >= kHoleBytes + page) {
                munmap(r.start, kHoleBytes);
                fKept.push_back({r.start + kHoleBytes, page});
                r.start += kHoleBytes + page;
                r.bytes -= kHoleBytes + page;
                ++fHoles;
            }
            if (r.bytes) fKept.push_back(r);
        }
    }
    ~FragmentedAddressSpace() {
        for (const Range& r : fKept) munmap(r.start, r.bytes);
    }
    FragmentedAddressSpace(const FragmentedAddressSpace&) = delete;
    FragmentedAddressSpace& operator=(const FragmentedAddressSpace&) = delete;

    int holes() const { return fHoles; }

    static void* reserve(size_t bytes) {
        void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return p == MAP_FAILED ? nullptr : p;
    }

private:
    struct Range {
        uint8_t* start;
        size_t bytes;
    };
    std::vector<Range> fKept;
    int fHoles = 0;
};

#endif

// A 1920 x 1080 x 32 instance, made in such an address space, gives the
// frames it gives in one that is whole, and writes every slot of its ring.
TEST(FragmentedAddressSpace, WaitRingOfAFullHdInstanceFits) {
#if !defined(__linux__)
    GTEST_SKIP() << "the address space is cut with mmap";
#else
    if constexpr (sizeof(void*) != 4) {
        GTEST_SKIP() << "a 64-bit address space has no such holes";
    } else {
        LoadedPlugin p("VyrMirrorWait1");
        ASSERT_TRUE(p.ok()) << dlerror();
        constexpr uint32_t w = 1920, h = 1080;
        constexpr int kFrames = 3, kRingSlots = 64;
        const size_t n = size_t(w) * h * 4;
        std::vector<Bytes> expected;
        FFInstanceID inst = p.instantiate(w, h, FF_DEPTH_32);
        ASSERT_NE(inst, nullptr) << "the address space as it is";
        for (int f = 0; f < kFrames; ++f) {
            Bytes frame = pattern(n, f);
            ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
            expected.push_back(frame);
        }
        ASSERT_EQ(p.deInstantiate(inst), FF_SUCCESS);

        const FragmentedAddressSpace cut;
        ASSERT_EQ(cut.holes(), kHoles);
        void* const beyond = FragmentedAddressSpace::reserve(kHoleBytes + (size_t(1) << 20));
        EXPECT_EQ(beyond, nullptr) << "no free range is larger than a hole";
        if (beyond) munmap(beyond, kHoleBytes + (size_t(1) << 20));
        inst = p.instantiate(w, h, FF_DEPTH_32);
        ASSERT_NE(inst, nullptr) << "refused in holes of 256 MiB";
        for (int f = 0; f < kFrames; ++f) {
            Bytes frame = pattern(n, f);
            EXPECT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
            EXPECT_TRUE(frame == expected[size_t(f)]) << "frame " << f;
        }
        // On round the ring until every slot has been written.
        Bytes frame = pattern(n, kFrames);
        for (int f = kFrames; f <= kRingSlots; ++f) ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS) << "frame " << f;
        EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
    }
#endif
}

}  // namespace
}  // namespace vyr::test
