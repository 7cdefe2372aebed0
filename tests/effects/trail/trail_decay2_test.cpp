/*
 * Checks TrailDecay2, whose threshold, life fade, input mix, front and back are set separately for
 * each byte. It uses the same rig and probe as TrailDecay1. The local Rig adds family(), which
 * sets a family's four parameters from integers listed in frame byte order B, G, R, A, so
 * expectations read like the frame bytes. Tests run once per processing path and cover per-byte
 * thresholds, stamp values, fade sequences, alpha modes, 24-bit frames ignoring alpha parameters,
 * FX Amount 0, refused frames and path agreement.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effect_rig.h"
#include "trail_probe.h"

namespace vyr::test {
namespace {

using P = TrailDecay2::Param;

// The first parameter of each family; the family's parameters follow in the order R, G, B, A.
enum Family { kRange = P::kRangeRed, kLifeFade = P::kLifeFadeRed, kInpMix = P::kInpMixRed, kFront = P::kFrontRed,
              kBack = P::kBackRed };
// Scales in enum order: range 32, life fade 64, and 255 for mix, front and back. family() picks
// one by (f - kRange) / 4, which holds only while each family's four parameters are adjacent and
// the families follow this order.
constexpr int kFactor[] = {32, 64, 255, 255, 255};

struct Rig : EffectRig<TrailProbe<TrailDecay2>> {
    using EffectRig::EffectRig;

    // The integers of one family for the bytes B, G, R, A (Inp Mix as inputMixInv).
    Rig& family(Family f, const std::array<int, 4>& bgra) {
        // Byte 0 is blue at offset 2 and byte 2 is red at offset 0; alpha stays at offset 3.
        constexpr int kOffsetOfByte[4] = {2, 1, 0, 3};
        const int factor = kFactor[(f - kRange) / 4];
        // Inp Mix values are inverted before valueFor, so family(kInpMix, {0, 0, 0, 0}) passes
        // valueFor(255, 255) four times.
        for (int b = 0; b < 4; ++b)
            set(f + kOffsetOfByte[b], valueFor(f == kInpMix ? 255 - bgra[size_t(b)] : bgra[size_t(b)], factor));
        return *this;
    }
};

class TrailDecay2Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, TrailDecay2Test, testing::Bool(), pathName);

TEST_P(TrailDecay2Test, FirstFrameWithDefaults) {
    // Thresholds B 12, G 16, R 22, A 12 against the black previous frame;
    // unstamped colour bytes never rise from 0 with the default fades.
    for (int ch : {4, 3}) {
        Rig rig(ch);
        // With the defaults, pixel one stamps B 12, R 22 and A 200 into 39, 41 and 227, while G
        // 15, one below 16, stays 0. Pixel two stamps only G 16 into 40.
        Bytes in = {12, 15, 22, 200, 11, 16, 21, 200}, trail = {39, 0, 41, 227, 0, 40, 0, 227};
        if (ch == 3) {
            in = {12, 15, 22, 11, 16, 21};
            trail = {39, 0, 41, 0, 40, 0};
        }
        Bytes out = trail;
        // The output keeps the input's byte 3 (200) while the trail holds 227.
        if (ch == 4) out[3] = out[7] = 200;
        EXPECT_EQ(rig.run(pixels(in, kPathPixels / 2)), pixels(out, kPathPixels / 2)) << ch;
        EXPECT_EQ(rig.trail(), pixels(trail, kPathPixels / 2)) << ch;
        EXPECT_EQ(rig.prev(), pixels(in, kPathPixels / 2)) << ch;
    }
}

TEST_P(TrailDecay2Test, EachByteHasItsOwnThreshold) {
    // A difference equal to the byte's threshold stamps; one less does not.
    Rig rig;
    // Life fade 0 keeps unstamped bytes at 0, so the second pixel, one below each threshold, stays
    // black.
    rig.family(kRange, {16, 8, 4, 32}).family(kLifeFade, {0, 0, 0, 0});
    rig.run(pixels({16, 8, 4, 32, 15, 7, 3, 31}, kPathPixels / 2));
    EXPECT_EQ(rig.trail(), pixels({40, 39, 38, 143, 0, 0, 0, 0}, kPathPixels / 2));
}

TEST_P(TrailDecay2Test, ThresholdZeroStampsEveryFrame) {
    Rig rig;
    // Only blue has threshold 0. On the repeated still frame, blue stamps 152 again while G, R and
    // A, needing 32, fade to 114.
    rig.family(kRange, {0, 32, 32, 32}).family(kLifeFade, {64, 64, 64, 64}).family(kBack, {0, 0, 0, 0});
    rig.family(kFront, {255, 255, 255, 255});
    const Bytes still = pixels({50, 50, 50, 50}, kPathPixels);
    rig.run(still);
    EXPECT_EQ(rig.trail(), pixels({152, 152, 152, 152}, kPathPixels));
    rig.run(still);
    EXPECT_EQ(rig.trail(), pixels({152, 114, 114, 114}, kPathPixels));
}

TEST_P(TrailDecay2Test, StampValues) {
    struct Case { int mixInv; std::array<int, 4> front; Bytes in, expected; } cases[] = {
        {0, {255, 128, 0, 255}, {200, 100, 255, 255}, {199, 50, 0, 254}},      // the input scaled by front
        {255, {255, 255, 255, 255}, {0, 77, 200, 255}, {254, 254, 254, 254}},  // 254 for every input
        {128, {255, 255, 255, 255}, {255, 0, 8, 100}, {254, 127, 131, 177}},
        {128, {0, 0, 0, 0}, {255, 0, 8, 100}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Threshold 0 stamps every byte. With mix 0 and front 255, 128, 0, 255, the inputs 200,
        // 100, 255, 255 give 199, 50, 0, 254.
        rig.family(kRange, {0, 0, 0, 0}).family(kInpMix, {c.mixInv, c.mixInv, c.mixInv, c.mixInv});
        rig.family(kFront, c.front);
        rig.run(pixels(c.in, kPathPixels));
        EXPECT_EQ(rig.trail(), pixels(c.expected, kPathPixels)) << c.mixInv;
    }
}

TEST_P(TrailDecay2Test, FadeSequences) {
    // Stamps of input 0 with Inp Mix 0 are front - 1: B 100, G 50, R 0, A 254.
    Rig rig;
    rig.family(kRange, {0, 0, 0, 0}).family(kInpMix, {255, 255, 255, 255}).family(kFront, {101, 51, 1, 255});
    // Fade steps per byte: blue and green 1, red 64, alpha 0. Backs are 76, 76, 255, 0.
    rig.family(kLifeFade, {1, 1, 64, 0}).family(kBack, {76, 76, 255, 0});
    const Bytes black = pixels({0, 0, 0, 0}, kPathPixels);
    rig.run(black);
    EXPECT_EQ(rig.trail(), pixels({100, 50, 0, 254}, kPathPixels));
    // Range 32 everywhere stops stamps on the still black frames, leaving only fades.
    rig.family(kRange, {32, 32, 32, 32});
    // Red rises by a quarter of the distance, rounded down, and rests 3 below back.
    const int red[] = {63, 111, 147, 174, 194, 209, 220, 228, 234, 239, 243, 246, 248, 249, 250, 251, 252};
    for (int frame = 1; frame <= 26; ++frame) {
        rig.run(black);
        // Blue steps 100 down to 77 by frame 23 and sits on back 76 from frame 24. Green and alpha
        // stay at 50 and 254.
        const int blue = frame < 24 ? 100 - frame : 76;  // falls by 1 and ends on back
        // Red follows the table for 17 frames, then holds at 252.
        const uint8_t r = uint8_t(frame <= 17 ? red[frame - 1] : 252);
        EXPECT_EQ(rig.trail(), pixels({uint8_t(blue), 50, r, 254}, kPathPixels)) << frame;
    }
}

TEST_P(TrailDecay2Test, AlphaModes) {
    // The alpha set: threshold 12, front 255, mix 128. Colours fade with step 64 toward 0.
    struct Case { float mode; int first, second; } cases[] = {
        {0.0f, 255, 255}, {0.5f, 165, 215}, {0.99f, 165, 215}, {1.0f, 77, 177}};
    for (const Case& c : cases) {
        Rig rig;
        // Colours fade toward 0 with step 64. The first frame stamps 52 against black, and the
        // second fades them to 39.
        rig.family(kLifeFade, {64, 64, 64, 64}).family(kBack, {0, 0, 0, 0}).set(P::kAlphaMode, c.mode);
        EXPECT_EQ(rig.run(pixels({100, 100, 100, 77}, kPathPixels)), pixels({52, 52, 52, 77}, kPathPixels));
        EXPECT_EQ(rig.trail(), pixels({52, 52, 52, uint8_t(c.first)}, kPathPixels)) << c.mode;
        // Only byte 3 changes: it alone may stamp.
        EXPECT_EQ(rig.run(pixels({100, 100, 100, 177}, kPathPixels)), pixels({39, 39, 39, 177}, kPathPixels));
        EXPECT_EQ(rig.trail(), pixels({39, 39, 39, uint8_t(c.second)}, kPathPixels)) << c.mode;
    }
}

TEST_P(TrailDecay2Test, Video24BitIgnoresAlphaParameters) {
    // plain and tuned differ only in alpha parameters and Alpha Mode. In 24-bit frames they must
    // give equal output and trail on every frame.
    Rig plain(3), tuned(3);
    tuned.family(kRange, {0, 10, 20, 0}).family(kFront, {200, 100, 50, 255}).set(P::kAlphaMode, 0);
    tuned.family(kLifeFade, {9, 9, 9, 64}).family(kInpMix, {128, 128, 128, 0}).family(kBack, {80, 80, 80, 255});
    plain.family(kRange, {0, 10, 20, 32}).family(kFront, {200, 100, 50, 0});
    plain.family(kLifeFade, {9, 9, 9, 0}).family(kInpMix, {128, 128, 128, 255}).family(kBack, {80, 80, 80, 0});
    // 30 appears twice in a row, so an unchanged frame is tested as well as changes.
    for (uint8_t v : {0, 30, 30, 200, 7}) {
        const Bytes in = pixels({v, uint8_t(255 - v), uint8_t(v / 2)}, kPathPixels);
        EXPECT_EQ(plain.run(in), tuned.run(in));
        EXPECT_EQ(plain.trail(), tuned.trail());
    }
}

TEST_P(TrailDecay2Test, FxAmountZeroGivesInput) {
    for (int ch : {3, 4}) {
        Rig rig(ch);
        rig.set(P::kAmount, 0);
        Bytes pixel = {60, 120, 240, 5};
        pixel.resize(size_t(ch));
        const Bytes in = pixels(pixel, kPathPixels);
        EXPECT_EQ(rig.run(in), in) << ch;
        // The trail still becomes nonzero at Amount 0, though the output is the input.
        EXPECT_NE(rig.trail(), Bytes(in.size(), 0)) << ch;
    }
}

TEST_P(TrailDecay2Test, RefusedFrameLeavesState) {
    const CaughtBoxes boxes;
    Rig rig;
    rig.run(pixels({40, 40, 40, 40}, kPathPixels));
    const Bytes prev = rig.prev(), trail = rig.trail();
    // A default FrameData carries no input image.
    FrameData empty{};  // no input image
    EXPECT_EQ(rig.obj.processFrameMulti(&empty), FF_FAIL);
    EXPECT_EQ(rig.obj.processFrameMulti(nullptr), FF_FAIL);
    // Each refusal adds its own text, in call order.
    EXPECT_EQ(boxes.text, "Error: No valid input data presentError: pFrameData == NULL");
    // Neither refusal touches the previous frame or the trail.
    EXPECT_EQ(rig.prev(), prev);
    EXPECT_EQ(rig.trail(), trail);
}

// Both paths must give the same trail bytes followed by the same previous-frame bytes.
TEST(TrailDecay2Paths, FramesAndStateAlike) {
    expectPathsAlike<Rig>([](const Rig& rig) {
        Bytes state = rig.trail(), prev = rig.prev();
        state.insert(state.end(), prev.begin(), prev.end());
        return state;
    });
}

}  // namespace
}  // namespace vyr::test
