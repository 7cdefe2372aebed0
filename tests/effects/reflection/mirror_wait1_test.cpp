/*
 * Checks a mirror effect that keeps a ring of past input frames and draws each pixel's map from
 * the frame it looks back to. The ring helpers are tested alone first: the delay count, the
 * look-back slot, and the phase advance with its slot. Whole-frame tests then run one instance
 * through EffectRig and read the ring, the slot and the phase straight from the probe. These cover
 * frames stored slot by slot, the map chosen by looking back, the alpha kept, second input images
 * in frame sets, and a ring too large to allocate.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "caller_frame_set.h"
#include "effect_rig.h"
#include "mirror_probe.h"

namespace vyr::test {
namespace {

using P = MirrorWait1::Param;
using Rig = EffectRig<MirrorWait1Probe>;

class MirrorWait1Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, MirrorWait1Test, testing::Bool(), pathName);

TEST(MirrorWait1Ring, DelayFramesAndTheLookBack) {
    // The pairs 12/13 and 36/37 straddle steps of the count. Every expected count agrees with
    // floor(sum * 5376 / 65536); for example, 13 * 5376 = 69888 just passes 65536.
    struct Case { int32_t sum, frames; } cases[] = {{0, 0}, {12, 0}, {13, 1}, {36, 2}, {37, 3}, {765, 62}};
    for (const Case& c : cases) EXPECT_EQ(delayFramesOf(c.sum, 5376), c.frames) << c.sum;
    // A "Delay" of 1.0 scales to the 5376 used as the scale above.
    EXPECT_EQ(scaleParamDouble(1.0, 5376.0), 5376);
    // The look-back wraps below zero around the 64 slots: 1 - 3 = -2 gives slot 62.
    EXPECT_EQ(lookBackSlot(1, 3), 62);
    EXPECT_EQ(lookBackSlot(63, 62), 1);
    EXPECT_EQ(lookBackSlot(0, 0), 0);
    // A NaN "Delay" scales to INT32_MIN: the look-back stays in the ring.
    for (int32_t sum : {0, 1, 40, 765}) {
        // INT32_MIN as the scale comes from a NaN parameter; whatever count it yields, the slot
        // must land in [0, kRingCount).
        const int32_t slot = lookBackSlot(5, delayFramesOf(sum, INT32_MIN));
        EXPECT_TRUE(slot >= 0 && slot < kRingCount) << sum;
    }
}

TEST(MirrorWait1Ring, PhaseAdvance) {
    // The phase wraps at 256 (255.5 + 1 gives 0.5), while the slot wraps every 64 (phases 64 and
    // 256 both give slot 0). A NaN speed resets the phase to 0, and speed 0 leaves it where it is.
    struct Case { float phase, fps, next; int32_t slot; } cases[] = {
        {0.0f, 1.0f, 1.0f, 1},     {62.0f, 1.0f, 63.0f, 63}, {63.0f, 1.0f, 64.0f, 0},  {255.0f, 1.0f, 256.0f, 0},
        {256.0f, 1.0f, 1.0f, 1},   {255.5f, 1.0f, 0.5f, 0},  {0.0f, 0.0f, 0.0f, 0},    {0.0f, 0.5f, 0.5f, 0},
        {0.5f, 0.5f, 1.0f, 1},     {3.0f, NAN, 0.0f, 0},
    };
    for (const Case& c : cases) {
        const float next = advanceRingPhase(c.phase, c.fps);
        EXPECT_EQ(next, c.next) << c.phase << " + " << c.fps;
        EXPECT_EQ(ringSlotOf(next), c.slot) << c.phase << " + " << c.fps;
    }
    // A third of a slot a frame adds up in single precision.
    float phase = 0.0f;
    // The result must be exactly the same three single-precision additions made in order.
    for (int i = 0; i < 3; ++i) phase = advanceRingPhase(phase, 1.0f / 3.0f);
    EXPECT_EQ(phase, (1.0f / 3.0f + 1.0f / 3.0f) + 1.0f / 3.0f);
}

// Frames through a 4 x 1 instance: slots 1, 2, ..., 63, 0, 1 at "Delay FPS" 1.0.
TEST(MirrorWait1Ring, StoresEachFrameInItsSlot) {
    Rig rig(4, 1, FF_DEPTH_24);
    std::vector<int32_t> slots;
    // The phase starts at 0 and advances before the store, so frame 1 lands in slot 1, frame 64 in
    // slot 0, and frame 257 (phase 256 + 1 wrapped to 1) in slot 1 again.
    for (int f = 1; f <= 257; ++f) {
        const Bytes in = pattern(rig.frameBytes(), f);
        rig.run(in);
        slots.push_back(rig.fx.fRingSlot);
        ASSERT_EQ(rig.ringFrame(rig.fx.fRingSlot), in) << f;
    }
    EXPECT_EQ(slots[0], 1);
    EXPECT_EQ(slots[62], 63);
    EXPECT_EQ(slots[63], 0);
    EXPECT_EQ(slots[255], 0);
    EXPECT_EQ(rig.fx.fRingPhase, 1.0f);
    EXPECT_EQ(slots[256], 1);
}

TEST(MirrorWait1Ring, StillPhaseOverwritesSlotZero) {
    Rig rig(4, 1, FF_DEPTH_32);
    // At speed 0 the phase never moves, so every frame overwrites slot 0 and slot 1 stays
    // zero-filled.
    rig.set(P::kDelayFps, 0);
    for (int f = 0; f < 3; ++f) rig.run(pattern(rig.frameBytes(), f));
    EXPECT_EQ(rig.fx.fRingSlot, 0);
    EXPECT_EQ(rig.ringFrame(0), pattern(rig.frameBytes(), 2));
    EXPECT_EQ(rig.ringFrame(1), Bytes(rig.frameBytes(), 0));
}

TEST(MirrorWait1Ring, HalfSpeedWritesEachSlotTwice) {
    Rig rig(4, 1, FF_DEPTH_24);
    // The phases run 0.5, 1, 1.5, 2, 2.5, so every whole slot but the first is written by two
    // frames in a row.
    rig.set(P::kDelayFps, 0.5f);
    std::vector<int32_t> slots;
    for (int f = 0; f < 5; ++f) {
        rig.run(pattern(rig.frameBytes(), f));
        slots.push_back(rig.fx.fRingSlot);
    }
    EXPECT_EQ(slots, std::vector<int32_t>({0, 1, 1, 2, 2}));
}

TEST(MirrorWait1Ring, NanSpeedRestartsTheRingAndItGoesOn) {
    Rig rig(4, 1, FF_DEPTH_24);
    for (int f = 0; f < 3; ++f) rig.run(pattern(rig.frameBytes(), f));
    // The NaN frame restarts at phase 0 and is stored in slot 0. The next frame at speed 1.0 then
    // goes on to slot 1.
    rig.set(P::kDelayFps, NAN).run(pattern(rig.frameBytes(), 7));
    EXPECT_EQ(rig.fx.fRingPhase, 0.0f);
    EXPECT_EQ(rig.fx.fRingSlot, 0);
    EXPECT_EQ(rig.ringFrame(0), pattern(rig.frameBytes(), 7));
    rig.set(P::kDelayFps, 1.0f).run(pattern(rig.frameBytes(), 8));
    EXPECT_EQ(rig.fx.fRingSlot, 1);
}

// 64 x 1 at 32 bits, "Zoom" 153, "FX Amount" 1.0; pixel 0's colour comes
// from the input column that its map points to: 31 for a white map, 16 for a
// map of brightness 40, 32 (the centre) for black, 0 for brightness 12.
struct LookBackCase {
    // This label is printed with a failing case.
    const char* what;
    float delay;
    // The colour of pixel 0 sets its brightness sum: 40 for 13 + 13 + 14, 12 for 4 + 4 + 4, and 13
    // for 4 + 4 + 5.
    uint8_t pixel0[3];
    // When set, only the first pixel of slot 62 is painted white before the run.
    bool slot62White;
    // This is the input column whose four bytes pixel 0 of the effect must equal.
    int column;
};

// Sum 40 under "Delay" 1.0 gives floor(40 * 5376 / 65536) = 3 frames back, and one frame stores
// into slot 1, so the map comes from slot 62. "Delay" 0 uses the frame just stored instead.
TEST_P(MirrorWait1Test, LookBackChoosesTheMap) {
    const LookBackCase cases[] = {
        {"sum 40 looks 3 back from slot 1: slot 62", 1.0f, {13, 13, 14}, true, 31},
        {"slot 62 black", 1.0f, {13, 13, 14}, false, 32},
        {"\"Delay\" 0: the frame just stored", 0.0f, {13, 13, 14}, true, 16},
        {"sum 12 looks 0 back", 1.0f, {4, 4, 4}, true, 0},
        {"sum 13 looks 1 back, into slot 0, never written", 1.0f, {4, 4, 5}, true, 32},
    };
    for (const LookBackCase& c : cases) {
        Rig rig(64, 1, FF_DEPTH_32);
        rig.set(P::kAmount, 1.0f).set(P::kDelay, c.delay);
        if (c.slot62White) std::memset(rig.fx.fDelayRing[62], 255, 4);
        Bytes in(rig.frameBytes());
        // Columns 1 to 63 differ in byte 0 and byte 3, so the compared bytes pick out a single
        // column, alpha included.
        for (size_t x = 1; x < 64; ++x) in[x * 4] = uint8_t(x), in[x * 4 + 1] = 100, in[x * 4 + 2] = 200, in[x * 4 + 3] = uint8_t(x + 50);
        std::memcpy(in.data(), c.pixel0, 3);
        rig.run(in);
        // One frame from a fresh instance always sits in slot 1, which the look-back arithmetic in
        // the cases relies on.
        ASSERT_EQ(rig.fx.fRingSlot, 1);
        const Bytes e = rig.effectFrame();
        EXPECT_EQ(Bytes(e.begin(), e.begin() + 4), Bytes(in.begin() + c.column * 4, in.begin() + c.column * 4 + 4))
            << c.what;
    }
}

TEST_P(MirrorWait1Test, AlphaOfTheSourceInTheEffectAndOfTheInputInTheOutput) {
    Rig rig(9, 5, FF_DEPTH_32);
    rig.set(P::kZoom, 0).set(P::kAmount, 1.0f);
    const Bytes in = pattern(rig.frameBytes(), 9);
    const Bytes out = rig.run(in);
    // Under "Zoom" 0 every pixel takes pixel 22, the centre (4, 2) of 9 x 5. Its byte 3 goes into
    // the effect image, but the output keeps each input pixel's own byte 3.
    const Bytes centre(in.begin() + 22 * 4, in.begin() + 23 * 4);  // pixel (4, 2)
    EXPECT_EQ(rig.effectFrame(), pixels(centre, 45));
    for (size_t i = 0; i < 45; ++i) EXPECT_EQ(out[i * 4 + 3], in[i * 4 + 3]);
}

TEST_P(MirrorWait1Test, AmountZeroGivesTheInputWhileTheRingAdvances) {
    Rig rig(9, 5, FF_DEPTH_24);
    rig.set(P::kAmount, 0);
    for (int f = 1; f <= 3; ++f) {
        const Bytes in = pattern(rig.frameBytes(), f);
        EXPECT_EQ(rig.run(in), in);
        // Even with the output equal to the input, each frame still advances the ring one slot and
        // is stored there.
        EXPECT_EQ(rig.fx.fRingSlot, f);
        EXPECT_EQ(rig.ringFrame(f), in);
    }
}

TEST_P(MirrorWait1Test, SecondInputImageFeedsTheRing) {
    // A frame set of images A (0) and B (1), against a plain frame B: both maps
    // come from B, so where the plain run's pixel i is B at source s, the frame
    // set's pixel i is A at s. The ring records B.
    Rig viaSet(11, 7, FF_DEPTH_32), plain(11, 7, FF_DEPTH_32);
    // Both instances get the same parameters, so their maps and sources match whenever their map
    // images match.
    for (Rig* r : {&viaSet, &plain}) r->set(P::kAmount, 1.0f).set(P::kZoom, 0.9f).set(P::kDelay, 0.2f);
    CallerFrameSet caller(11, 7, 4);
    caller.withSecondInput(11, 7, 4);
    const Bytes& a = caller.in;
    const Bytes& b = caller.in1;
    EXPECT_EQ(viaSet.obj.processFrameMulti(&caller.set), FF_SUCCESS);
    // The ring records the second image, B, not the first.
    EXPECT_EQ(viaSet.ringFrame(1), b);
    plain.run(b);
    const Bytes fromB = plain.effectFrame(), fromA = viaSet.effectFrame();
    int matched = 0;
    // Each effect pixel of the plain run is traced to its source s in B, and the frame set's pixel
    // must then be A at that same s.
    for (size_t i = 0; i < 77; ++i)
        for (size_t s = 0; s < 77; ++s)
            if (std::memcmp(&fromB[i * 4], &b[s * 4], 4) == 0) {  // B's pixels are all distinct
                matched += std::memcmp(&fromA[i * 4], &a[s * 4], 4) == 0;
                break;
            }
    EXPECT_EQ(matched, 77);
    EXPECT_EQ(caller.out[3], a[3]) << "byte 3 of image 0 in the output";
}

TEST(MirrorWait1FrameSets, ForeignSecondInputIsRefusedAndTheRingKept) {
    struct Case { const char* what; int w1, h1, c1; bool data; } cases[] = {
        {"other pixel size", 11, 7, 3, true}, {"other width", 10, 7, 4, true},
        {"other height", 11, 8, 4, true},     {"no data", 11, 7, 4, false},
    };
    for (const Case& c : cases) {
        Rig rig(11, 7, FF_DEPTH_32);
        // One frame leaves slot 1 written and the phase at 1.0; the refused call must change
        // neither.
        rig.run(pattern(rig.frameBytes(), 3));
        const Bytes ring1 = rig.ringFrame(1);
        CallerFrameSet caller(11, 7, 4);
        caller.withSecondInput(c.w1, c.h1, c.c1, c.data);
        const CaughtBoxes boxes;
        EXPECT_EQ(rig.obj.processFrameMulti(&caller.set), FF_FAIL) << c.what;
        EXPECT_EQ(boxes.count, 1) << c.what;
        EXPECT_EQ(boxes.text, "Error: Frame format does not match the instance") << c.what;
        EXPECT_EQ(rig.fx.fRingSlot, 1) << c.what;
        EXPECT_EQ(rig.fx.fRingPhase, 1.0f) << c.what;
        EXPECT_EQ(rig.ringFrame(1), ring1) << c.what;
        // Slot 2 stays zero-filled, so the refused frame was not stored.
        EXPECT_EQ(rig.ringFrame(2), Bytes(rig.frameBytes(), 0)) << c.what;
        // The caller's output buffer keeps its 0x33 fill, so nothing was written out.
        EXPECT_EQ(caller.out, Bytes(caller.out.size(), 0x33)) << c.what;
    }
}

TEST(MirrorWait1Paths, FramesAndStateAlike) {
    expectPathsAlike<Rig>([](const Rig& rig) {
        Bytes state = rig.effectFrame();
        for (int slot = 0; slot < kRingCount; ++slot) {
            const Bytes ring = rig.ringFrame(slot);
            state.insert(state.end(), ring.begin(), ring.end());
        }
        // The slot index is compared too, as one byte, which holds every slot below kRingCount.
        state.push_back(uint8_t(rig.fx.fRingSlot));
        return state;
    });
}

// The sanitizers' allocators reserve address space of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VYR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Set under either sanitizer, this makes the address-space cap test skip.
#define VYR_SANITIZED 1
#endif
#endif

// 64 frames of 4096 x 4096 x 4 bytes: more than a 32-bit address space, and
// more than a 64-bit process capped at 3 GB may have. The instance is refused.
TEST(MirrorWait1Ring, RingThatCannotBeHadFailsTheInstance) {
    // This returns true only if building the instance throws std::bad_alloc. An instance that
    // builds counts as a failure.
    const auto make = [] {
        try {
            Rig rig(4096, 4096, FF_DEPTH_32);
        } catch (const std::bad_alloc&) {
            return true;
        }
        return false;
    };
    // With 4-byte pointers the ring alone, 64 * 4096 * 4096 * 4 bytes = 4 GiB, exceeds the whole
    // address space.
    if constexpr (sizeof(void*) == 4) {
        EXPECT_TRUE(make());
    } else {
#if defined(_WIN32)
        GTEST_SKIP() << "no address-space limit to set";
#elif defined(VYR_SANITIZED)
        GTEST_SKIP() << "the sanitizer's allocator reserves its own address space";
#else
        // In a fresh process (the worker threads do not survive a fork).
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // This runs in the child: it caps the address space at 3 GiB and exits 0 only if the cap
        // took and the build was refused. std::_Exit skips the child's destructors and exit
        // handlers.
        const auto cappedMake = [&] {
            const rlimit cap{rlim_t(3) << 30, rlim_t(3) << 30};
            std::_Exit(setrlimit(RLIMIT_AS, &cap) == 0 && make() ? 0 : 1);
        };
        // An exit code of 1 marks a cap that could not be set or a ring that was allocated.
        EXPECT_EXIT(cappedMake(), testing::ExitedWithCode(0), "");
#endif
    }
}

}  // namespace
}  // namespace vyr::test
