/*
 * Checks TrailDecay1, a trail effect with one shared set of parameters, through EffectRig, which
 * runs frames. TrailProbe exposes the effect's trail and previous-frame buffers to the tests. Each
 * parameterized test runs once for each processing path that BothPathsTest provides. The tests
 * cover stamped values, change detection against the previous frame, fading toward the back
 * colour, alpha modes, 24-bit frames, the FX Amount ends and a refused frame. The last two tests
 * compare the paths directly: whole frames and state through expectPathsAlike, and
 * trailSpanGeneric against trailSpanSse41 byte for byte over random spans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "effect_rig.h"
#include "trail_probe.h"
#include "trail.h"

namespace vyr::test {
namespace {

using P = TrailDecay1::Param;
using Rig = EffectRig<TrailProbe<TrailDecay1>>;

// Input Mix is given here by its inverse: mixInv 0 passes valueFor(255, 255) and mixInv 255 passes
// valueFor(0, 255).
float mixInvValue(int mixInv) { return valueFor(255 - mixInv, 255); }

// Parameterized on a bool so that every TEST_P runs once per path; pathName names each instance.
class TrailDecay1Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, TrailDecay1Test, testing::Bool(), pathName);

TEST_P(TrailDecay1Test, FirstFrameWithDefaults) {
    // Threshold 16 against the black previous frame: key 16 stamps, key 15 fades from 0.
    Rig rig;
    // The eight-byte pattern holds two pixels, so it is repeated kPathPixels / 2 times.
    const Bytes in = pixels({16, 16, 16, 9, 15, 15, 15, 9}, kPathPixels / 2);
    const Bytes out = rig.run(in);
    // The stamped pixel holds 135 in all four trail bytes, but the output keeps the input's byte 3
    // (9). The previous frame becomes the raw input for the next comparison.
    EXPECT_EQ(rig.trail(), pixels({135, 135, 135, 135, 0, 0, 0, 0}, kPathPixels / 2));
    EXPECT_EQ(out, pixels({135, 135, 135, 9, 0, 0, 0, 9}, kPathPixels / 2));
    EXPECT_EQ(rig.prev(), in);
}

TEST_P(TrailDecay1Test, StampValues) {
    // Threshold 0 makes every pixel stamp. Front is equal in all four channels and the key is an
    // equal grey, so one expected byte covers the whole trail pixel.
    struct Case { int mixInv, front, key, expected; } cases[] = {
        {0, 255, 255, 254},   {128, 255, 255, 254}, {255, 255, 255, 254},  // key 255 under any mix
        {128, 255, 0, 127},   {255, 255, 0, 254},   {0, 255, 0, 0},
        {0, 255, 200, 199},   {255, 0, 200, 0},     {128, 0, 255, 0},
        {128, 255, 8, 131},
    };
    for (const Case& c : cases) {
        // A fresh rig per case, so no trail from an earlier case reaches the result.
        Rig rig;
        rig.set(P::kDetectRange, 0).set(P::kInputMix, mixInvValue(c.mixInv));
        for (P p : {P::kFrontRed, P::kFrontGreen, P::kFrontBlue, P::kFrontAlpha}) rig.set(p, valueFor(c.front, 255));
        const uint8_t k = uint8_t(c.key);
        rig.run(pixels({k, k, k, 3}, kPathPixels));
        const uint8_t e = uint8_t(c.expected);
        EXPECT_EQ(rig.trail(), pixels({e, e, e, e}, kPathPixels)) << c.mixInv << " " << c.front << " " << c.key;
    }
}

TEST_P(TrailDecay1Test, ChangeTest) {
    // Two frames; a stamp of the second keeps its value, a fade (64, back 0) lowers it.
    struct Case { const char* what; int threshold; Bytes first, second; int expected; } cases[] = {
        {"difference equal to the threshold", 8, {0, 0, 0, 0}, {8, 8, 8, 0}, 131},
        {"one below the threshold", 8, {0, 0, 0, 0}, {7, 7, 7, 0}, 0},
        {"key of (1, 1, 0) is 0", 1, {0, 0, 0, 0}, {1, 1, 0, 0}, 0},
        {"key of (1, 1, 1) is 1", 1, {0, 0, 0, 0}, {1, 1, 1, 0}, 127},
        {"byte 3 alone is no change", 1, {50, 50, 50, 0}, {50, 50, 50, 255}, 114},
        {"threshold 0 stamps a still input", 0, {50, 50, 50, 0}, {50, 50, 50, 0}, 152},
        {"threshold 32 misses 31", 32, {50, 50, 50, 0}, {81, 81, 81, 0}, 114},
    };
    for (const Case& c : cases) {
        Rig rig;
        // Life Fade 1.0 fixes the fade step, and Alpha Mode 0 pins trail byte 3 at 255. So only
        // the colour bytes show whether the second frame stamped or faded. For example, threshold
        // 8 against a difference of 8 stamps 131, while a difference of 7 fades from 0 and stays
        // 0.
        rig.set(P::kDetectRange, valueFor(c.threshold, 32)).set(P::kLifeFade, 1.0f).set(P::kAlphaMode, 0);
        // The first frame only sets the previous frame; the second frame's difference from it
        // decides stamp or fade.
        rig.run(pixels(c.first, kPathPixels));
        rig.run(pixels(c.second, kPathPixels));
        const uint8_t e = uint8_t(c.expected);
        EXPECT_EQ(rig.trail(), pixels({e, e, e, 255}, kPathPixels)) << c.what;
    }
}

TEST_P(TrailDecay1Test, FadeComesToRest) {
    // Stamps of key 0 with Input Mix 0 are front - 1; then a still input fades
    // with step 3: rising stops 85 below back, falling reaches back exactly.
    Rig rig;
    // Threshold 0 stamps the first black frame. Fronts B 161, G 15, R 61, A 13 land one lower in
    // bytes 0 to 3, giving 160, 14, 60, 12.
    rig.set(P::kDetectRange, 0).set(P::kInputMix, 0);
    rig.set(P::kFrontBlue, valueFor(161, 255)).set(P::kFrontGreen, valueFor(15, 255));
    rig.set(P::kFrontRed, valueFor(61, 255)).set(P::kFrontAlpha, valueFor(13, 255));
    rig.set(P::kBackBlue, 1.0f).set(P::kBackGreen, valueFor(100, 255)).set(P::kBackRed, valueFor(50, 255));
    const Bytes black = pixels({0, 0, 0, 0}, kPathPixels);
    rig.run(black);
    EXPECT_EQ(rig.trail(), pixels({160, 14, 60, 12}, kPathPixels));
    // The highest range stops stamps on the still black input, so later frames only fade.
    rig.set(P::kDetectRange, 1.0f);
    rig.run(black);
    // One fade step: blue 160 to 161, green 14 to 15, red 60 to 59, alpha 12 to 11.
    EXPECT_EQ(rig.trail(), pixels({161, 15, 59, 11}, kPathPixels));
    // Eleven more frames bring red to its back 50 and alpha to 0. Blue stops at 170, 85 below back
    // 255, and green stays at 15, 85 below back 100.
    for (int i = 0; i < 11; ++i) rig.run(black);
    EXPECT_EQ(rig.trail(), pixels({170, 15, 50, 0}, kPathPixels));
    // A further frame changes nothing: the trail is at rest.
    rig.run(black);
    EXPECT_EQ(rig.trail(), pixels({170, 15, 50, 0}, kPathPixels));
}

TEST_P(TrailDecay1Test, AlphaModes) {
    // Key 100 stamps 177 in the colour bytes, then fades to 174 on a still frame.
    struct Case { float mode; int first, second; } cases[] = {
        {0.0f, 255, 255}, {0.49f, 255, 255},  // opaque
        {0.5f, 89, 87},   {0.99f, 89, 87},    // stamp and fade with the alpha front and back
        {1.0f, 77, 77},                       // from input
    };
    for (const Case& c : cases) {
        Rig rig;
        // Front alpha 128 shows only in the middle modes; the output's byte 3 is the input's 77 in
        // every mode.
        rig.set(P::kAlphaMode, c.mode).set(P::kFrontAlpha, valueFor(128, 255));
        const Bytes in = pixels({100, 100, 100, 77}, kPathPixels);
        EXPECT_EQ(rig.run(in), pixels({177, 177, 177, 77}, kPathPixels));
        EXPECT_EQ(rig.trail(), pixels({177, 177, 177, uint8_t(c.first)}, kPathPixels)) << c.mode;
        EXPECT_EQ(rig.run(in), pixels({174, 174, 174, 77}, kPathPixels));
        EXPECT_EQ(rig.trail(), pixels({174, 174, 174, uint8_t(c.second)}, kPathPixels)) << c.mode;
    }
}

TEST_P(TrailDecay1Test, Video24Bit) {
    // Rig(3) runs 24-bit frames of three bytes per pixel, so there is no byte 3 to keep.
    Rig rig(3);
    const Bytes in = pixels({16, 16, 16, 15, 15, 15}, kPathPixels / 2);
    // Key 16 stamps 135 and key 15 fades from 0. The unchanged second frame fades the stamp to
    // 133.
    EXPECT_EQ(rig.run(in), pixels({135, 135, 135, 0, 0, 0}, kPathPixels / 2));
    EXPECT_EQ(rig.run(in), pixels({133, 133, 133, 0, 0, 0}, kPathPixels / 2));
    EXPECT_EQ(rig.prev(), in);
    rig.set(P::kAmount, 0);
    EXPECT_EQ(rig.run(in), in);
}

TEST_P(TrailDecay1Test, FxAmountEnds) {
    // Amount 0 gives the input; amount 1 the trail's colours with the input's byte 3.
    for (int ch : {3, 4}) {
        Bytes pixel = {40, 90, 200, 13};
        // Truncating to ch bytes drops the 13 for the 24-bit case.
        pixel.resize(size_t(ch));
        const Bytes in = pixels(pixel, kPathPixels);
        Rig rig(ch);
        rig.set(P::kAmount, 0);
        EXPECT_EQ(rig.run(in), in) << ch;
        // Threshold 0 stamps every pixel, so the trail output must differ from the input, as the
        // last check requires.
        rig.set(P::kAmount, 1.0f).set(P::kDetectRange, 0);
        const Bytes out = rig.run(in);
        Bytes expected = rig.trail();
        // In 32-bit frames the output's byte 3 is the input's 13, not the trail's.
        if (ch == 4)
            for (size_t i = 3; i < expected.size(); i += 4) expected[i] = 13;
        EXPECT_EQ(out, expected) << ch;
        EXPECT_NE(out, in) << ch;
    }
}

TEST_P(TrailDecay1Test, RefusedFrameLeavesState) {
    Rig rig;
    // Threshold 1 on the 32 scale with Life Fade 1.0. The first frame of 50s stamps against the
    // black previous frame.
    rig.set(P::kDetectRange, valueFor(1, 32)).set(P::kLifeFade, 1.0f);
    rig.run(pixels({50, 50, 50, 0}, kPathPixels));
    const Bytes prev = rig.prev(), trail = rig.trail();
    {
        // CaughtBoxes collects error-box text while in scope; the null frame must fail with
        // exactly this message.
        const CaughtBoxes boxes;
        EXPECT_EQ(rig.obj.processFrameMulti(nullptr), FF_FAIL);
        EXPECT_EQ(boxes.text, "Error: pFrameData == NULL");
    }
    // The refused call leaves both buffers as they were.
    EXPECT_EQ(rig.prev(), prev);
    EXPECT_EQ(rig.trail(), trail);
    // The next frame compares with the last accepted one: no change, a fade.
    rig.run(pixels({50, 50, 50, 0}, kPathPixels));
    EXPECT_EQ(rig.trail(), pixels({114, 114, 114, 114}, kPathPixels));
}

// Runs the same frames on both paths and compares what the lambda returns: trail bytes followed by
// previous-frame bytes.
TEST(TrailDecay1Paths, FramesAndStateAlike) {
    expectPathsAlike<Rig>([](const Rig& rig) {
        Bytes state = rig.trail(), prev = rig.prev();
        state.insert(state.end(), prev.begin(), prev.end());
        return state;
    });
}

// Both paths of the pixel rule over random runs of pixels, with each
// parameter at its ends and at random, and run lengths that end in every
// position of a vector.
TEST(TrailPaths, SpansGiveSameBytes) {
    // The SSE4.1 span cannot run without the instruction set, so the test is skipped.
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1";
    constexpr TrailLimits kLimits = TrailDecay1::kLimits;
    // A fixed seed keeps the parameter sets and frames the same on every run.
    std::mt19937 rng(7);
    const auto byte = [&] { return int(rng() % 256); };
    std::vector<TrailParams> sets;
    // Each of the 32 values of bits sets five parameters to 0 or to their limit, covering every
    // combination of ends. All four bytes share that channel.
    for (int bits = 0; bits < 32; ++bits) {
        const auto end = [&](int bit, int hi) { return (bits >> bit & 1) ? hi : 0; };
        const TrailChannel c = makeTrailChannel(end(0, kLimits.detectThreshold), end(1, kLimits.fadeStep),
                                                end(2, kLimits.inputMixInv), end(3, kLimits.colour), end(4, kLimits.colour));
        sets.push_back({{c, c, c, c}});
    }
    // 150 more sets draw each byte's threshold and fade step within kLimits, and mix, front and
    // back from 0 to 255.
    for (int i = 0; i < 150; ++i) {
        TrailParams p;
        for (TrailChannel& c : p.byte)
            c = makeTrailChannel(int(rng() % uint32_t(kLimits.detectThreshold + 1)), int(rng() % uint32_t(kLimits.fadeStep + 1)),
                                 byte(), byte(), byte());
        sets.push_back(p);
    }
    // Only four-channel frames try the alpha modes other than Opaque.
    const struct { int ch; AlphaMode mode; } cases[] = {
        {3, AlphaMode::Opaque}, {4, AlphaMode::Opaque}, {4, AlphaMode::AsChannel}, {4, AlphaMode::FromInput}};
    for (TrailKey key : {TrailKey::Grey, TrailKey::Byte}) {
        for (const auto& c : cases) {
            const TrailSpan generic = trailSpanGeneric(key, c.ch, c.mode);
            const TrailSpan sse41 = trailSpanSse41(key, c.ch, c.mode);
            for (const TrailParams& p : sets) {
                // Every set is checked against fitsSse41Lanes before the SSE4.1 span runs on it.
                ASSERT_TRUE(fitsSse41Lanes(p, kLimits));
                // These lengths include 0 and every remainder modulo 4, so every tail length after
                // whole vectors is exercised.
                for (size_t n : {0, 1, 3, 4, 5, 6, 7, 8, 13, 19}) {
                    // Previous bytes near the input half of the time, so both branches are taken.
                    Bytes in(n * size_t(c.ch)), prev(in.size()), trail(in.size());
                    for (size_t i = 0; i < in.size(); ++i) {
                        in[i] = uint8_t(byte());
                        // Half the time prev lies within 40 of in, clamped to 0 to 255, so
                        // differences both below and above a threshold occur.
                        prev[i] = uint8_t(rng() % 2 ? byte() : std::clamp(in[i] + byte() % 81 - 40, 0, 255));
                        trail[i] = uint8_t(byte());
                    }
                    // Both spans update a copy of the same trail bytes in place; any byte that
                    // differs fails the run.
                    Bytes expected = trail, actual = trail;
                    generic(in.data(), prev.data(), expected.data(), n, p);
                    sse41(in.data(), prev.data(), actual.data(), n, p);
                    ASSERT_EQ(actual, expected) << int(key) << " ch " << c.ch << " mode " << int(c.mode) << " n " << n;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vyr::test
