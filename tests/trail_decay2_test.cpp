/*
 * Tests TrailDecay2 by driving one instance directly through processFrame and reading back its
 * trail and previous-frame buffers after each frame. Rig builds the instance on a single row of
 * kPixels pixels and lets a test set a whole parameter family by the integer each byte should get,
 * through valueFor and the family's scale factor. TrailDecay2Test runs every case twice: once with
 * SSE4.1 masked off so the generic path is taken, and once on the processor's own. The last test
 * compares the bytes of both paths under random and NaN parameters.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform.h"
#include "trail_decay2.h"

namespace vyr {
namespace {

using P = TrailDecay2::Param;
using Bytes = std::vector<uint8_t>;

// Each parameter's default and name, with each family's R, G, B, A members in turn;
// FirstFrameWithDefaults depends on these defaults.
constexpr ParamConst kParams[] = {
    {0.7f, "Range Red"},      {0.5f, "Range Green"},      {0.4f, "Range Blue"},      {0.4f, "Range Alpha"},
    {0.06f, "Life Fade Red"}, {0.03f, "Life Fade Green"}, {0.02f, "Life Fade Blue"}, {0.06f, "Life Fade Alpha"},
    {0.5f, "Inp Mix Red"},    {0.5f, "Inp Mix Green"},    {0.5f, "Inp Mix Blue"},    {0.5f, "Inp Mix Alpha"},
    {0.3f, "Front Red"},      {0.3f, "Front Green"},      {0.3f, "Front Blue"},      {1.0f, "Front Alpha"},
    {0.3f, "Back Red"},       {0.3f, "Back Green"},       {0.3f, "Back Blue"},       {1.0f, "Back Alpha"},
    {0.75f, "Alpha Mode"},    {1.0f, "FX Amount"},
};
constexpr PlugDescriptor kDescriptor{"test", "TrailTest", 0, "", "", TrailDecay2::kParamCount, kParams,
                                     FF_TYPE_STANDARD, true};

// A parameter value whose scaleParam by factor is exactly n.
float valueFor(int n, int factor) { return n >= factor ? 1.0f : (float(n) + 0.5f) / float(factor); }

// The first parameter of each family; the family's parameters follow in the order R, G, B, A.
enum Family { kRange = P::kRangeRed, kLifeFade = P::kLifeFadeRed, kInpMix = P::kInpMixRed, kFront = P::kFrontRed,
              kBack = P::kBackRed };
// The scale factor of each family in enum order, picked by (f - kRange) / 4, which holds only
// while the families lie four apart as in kParams: Range 32, Life Fade 64, the rest 255.
constexpr int kFactor[] = {32, 64, 255, 255, 255};

Bytes pixels(const Bytes& pixel, int n) {
    Bytes frame;
    for (int i = 0; i < n; ++i) frame.insert(frame.end(), pixel.begin(), pixel.end());
    return frame;
}

// Six pixels for each thread of the pixel loop: four for a vector, two for the tail.
const int kPixels = 6 * omp_get_max_threads();

class Rig {
public:
    // One row of kPixels pixels, 32-bit for four channels and 24-bit for three.
    explicit Rig(int ch = 4)
        : fx(kDescriptor, VideoInfoStruct{uint32_t(kPixels), 1, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24, 0}) {}
    Rig& set(int param, float value) {
        fx.setParameter(uint32_t(param), value);
        return *this;
    }
    // The integers of one family for the bytes B, G, R, A (Inp Mix as inputMixInv).
    Rig& family(Family f, const std::array<int, 4>& bgra) {
        // Maps byte order B, G, R, A to offsets from the family's Red parameter, so byte 0, blue,
        // is offset 2.
        constexpr int kOffsetOfByte[4] = {2, 1, 0, 3};
        // For kLifeFade the index is 1 and the factor 64, so an integer 16 is set as (16 + 0.5) /
        // 64, halfway into the step that scales to 16.
        const int factor = kFactor[(f - kRange) / 4];
        for (int b = 0; b < 4; ++b)
            set(f + kOffsetOfByte[b], valueFor(f == kInpMix ? 255 - bgra[size_t(b)] : bgra[size_t(b)], factor));
        return *this;
    }
    Bytes run(Bytes frame) {
        EXPECT_EQ(fx.processFrame(frame.data()), FF_SUCCESS);
        return frame;
    }
    Bytes trail() const { return Bytes(fx.trailFrame().get(), fx.trailFrame().get() + fx.frameBytes()); }
    Bytes prev() const { return Bytes(fx.prevFrame().get(), fx.prevFrame().get() + fx.frameBytes()); }

    TrailDecay2 fx;
};

class TrailDecay2Test : public ::testing::TestWithParam<bool> {
protected:
    // A true parameter masks SSE4.1 off for this test so the generic path runs; TearDown restores
    // the real features for the next test.
    void SetUp() override {
        if (GetParam()) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
    }
    void TearDown() override { restoreCpuFeatures(); }
};

INSTANTIATE_TEST_SUITE_P(Paths, TrailDecay2Test, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Generic" : "Native"; });

TEST_P(TrailDecay2Test, FirstFrameWithDefaults) {
    // Thresholds B 12, G 16, R 22, A 12 against the black previous frame;
    // unstamped colour bytes never rise from 0 with the default fades.
    for (int ch : {4, 3}) {
        Rig rig(ch);
        Bytes in = {12, 15, 22, 200, 11, 16, 21, 200}, trail = {39, 0, 41, 227, 0, 40, 0, 227};
        if (ch == 3) {
            in = {12, 15, 22, 11, 16, 21};
            trail = {39, 0, 41, 0, 40, 0};
        }
        Bytes out = trail;
        // Each pattern holds two pixels, so half of kPixels copies fill the row. At 32 bits the
        // output keeps the input alpha, 200, while the trail holds 227.
        if (ch == 4) out[3] = out[7] = 200;
        EXPECT_EQ(rig.run(pixels(in, kPixels / 2)), pixels(out, kPixels / 2)) << ch;
        EXPECT_EQ(rig.trail(), pixels(trail, kPixels / 2)) << ch;
        EXPECT_EQ(rig.prev(), pixels(in, kPixels / 2)) << ch;
    }
}

TEST_P(TrailDecay2Test, EachByteHasItsOwnThreshold) {
    // A difference equal to the byte's threshold stamps; one less does not.
    Rig rig;
    rig.family(kRange, {16, 8, 4, 32}).family(kLifeFade, {0, 0, 0, 0});
    // With Life Fade 0 nothing fades, so the trail shows the raw stamps: the first pixel equals
    // each threshold and stamps all four bytes, while the second is one below and leaves 0.
    rig.run(pixels({16, 8, 4, 32, 15, 7, 3, 31}, kPixels / 2));
    EXPECT_EQ(rig.trail(), pixels({40, 39, 38, 143, 0, 0, 0, 0}, kPixels / 2));
}

TEST_P(TrailDecay2Test, ThresholdZeroStampsEveryFrame) {
    Rig rig;
    rig.family(kRange, {0, 32, 32, 32}).family(kLifeFade, {64, 64, 64, 64}).family(kBack, {0, 0, 0, 0});
    rig.family(kFront, {255, 255, 255, 255});
    const Bytes still = pixels({50, 50, 50, 50}, kPixels);
    rig.run(still);
    EXPECT_EQ(rig.trail(), pixels({152, 152, 152, 152}, kPixels));
    // On the first frame every byte differs from black by 50, at least its threshold, so all four
    // stamp 152. Now blue, at threshold 0, stamps again on the unchanged frame, while the others
    // fade a quarter toward back 0: 152 - 152 / 4 = 114.
    rig.run(still);
    EXPECT_EQ(rig.trail(), pixels({152, 114, 114, 114}, kPixels));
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
        // Range 0 stamps every byte on the first frame, so the trail holds the stamp values
        // themselves.
        rig.family(kRange, {0, 0, 0, 0}).family(kInpMix, {c.mixInv, c.mixInv, c.mixInv, c.mixInv});
        rig.family(kFront, c.front);
        rig.run(pixels(c.in, kPixels));
        EXPECT_EQ(rig.trail(), pixels(c.expected, kPixels)) << c.mixInv;
    }
}

TEST_P(TrailDecay2Test, FadeSequences) {
    // Stamps of input 0 with Inp Mix 0 are front - 1: B 100, G 50, R 0, A 254.
    Rig rig;
    rig.family(kRange, {0, 0, 0, 0}).family(kInpMix, {255, 255, 255, 255}).family(kFront, {101, 51, 1, 255});
    rig.family(kLifeFade, {1, 1, 64, 0}).family(kBack, {76, 76, 255, 0});
    const Bytes black = pixels({0, 0, 0, 0}, kPixels);
    rig.run(black);
    EXPECT_EQ(rig.trail(), pixels({100, 50, 0, 254}, kPixels));
    // From here the black input differs by 0, under threshold 32, so nothing stamps and the fades
    // alone move the trail.
    rig.family(kRange, {32, 32, 32, 32});
    // Red rises by a quarter of the distance, rounded down, and rests 3 below back.
    const int red[] = {63, 111, 147, 174, 194, 209, 220, 228, 234, 239, 243, 246, 248, 249, 250, 251, 252};
    for (int frame = 1; frame <= 26; ++frame) {
        rig.run(black);
        const int blue = frame < 24 ? 100 - frame : 76;  // falls by 1 and ends on back
        // With step 64, red moves a quarter of the distance to back 255: 0 + 255 / 4 = 63, then 63
        // + 192 / 4 = 111. At 252 the step 3 / 4 rounds to 0, so red stays there.
        const uint8_t r = uint8_t(frame <= 17 ? red[frame - 1] : 252);
        EXPECT_EQ(rig.trail(), pixels({uint8_t(blue), 50, r, 254}, kPixels)) << frame;
    }
}

TEST_P(TrailDecay2Test, AlphaModes) {
    // The alpha set: threshold 12, front 255, mix 128. Colours fade with step 64 toward 0.
    struct Case { float mode; int first, second; } cases[] = {
        {0.0f, 255, 255}, {0.5f, 165, 215}, {0.99f, 165, 215}, {1.0f, 77, 177}};
    for (const Case& c : cases) {
        Rig rig;
        rig.set(P::kAlphaMode, c.mode).family(kLifeFade, {64, 64, 64, 64}).family(kBack, {0, 0, 0, 0});
        // The colours do not change on the second frame, so they fade with step 64 toward 0: 52 -
        // 52 / 4 = 39.
        EXPECT_EQ(rig.run(pixels({100, 100, 100, 77}, kPixels)), pixels({52, 52, 52, 77}, kPixels));
        EXPECT_EQ(rig.trail(), pixels({52, 52, 52, uint8_t(c.first)}, kPixels)) << c.mode;
        // Only byte 3 changes: it alone may stamp.
        EXPECT_EQ(rig.run(pixels({100, 100, 100, 177}, kPixels)), pixels({39, 39, 39, 177}, kPixels));
        EXPECT_EQ(rig.trail(), pixels({39, 39, 39, uint8_t(c.second)}, kPixels)) << c.mode;
    }
}

TEST_P(TrailDecay2Test, Video24BitIgnoresAlphaParameters) {
    // The two rigs differ only in alpha parameters and Alpha Mode, so at 24 bits neither output
    // nor trail may show a difference. The repeated 30 gives a frame equal to the previous one.
    Rig plain(3), tuned(3);
    tuned.set(P::kAlphaMode, 0).family(kRange, {0, 10, 20, 0}).family(kFront, {200, 100, 50, 255});
    tuned.family(kLifeFade, {9, 9, 9, 64}).family(kInpMix, {128, 128, 128, 0}).family(kBack, {80, 80, 80, 255});
    plain.family(kRange, {0, 10, 20, 32}).family(kFront, {200, 100, 50, 0});
    plain.family(kLifeFade, {9, 9, 9, 0}).family(kInpMix, {128, 128, 128, 255}).family(kBack, {80, 80, 80, 0});
    for (uint8_t v : {0, 30, 30, 200, 7}) {
        const Bytes in = pixels({v, uint8_t(255 - v), uint8_t(v / 2)}, kPixels);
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
        const Bytes in = pixels(pixel, kPixels);
        EXPECT_EQ(rig.run(in), in) << ch;
        // Amount 0 returns the input, yet the trail still advances from it.
        EXPECT_NE(rig.trail(), Bytes(in.size(), 0)) << ch;
    }
}

TEST_P(TrailDecay2Test, RefusedFrameLeavesState) {
    std::string boxes;
    setErrorBoxSink([](const char* text, const char*, void* s) { *static_cast<std::string*>(s) += text; }, &boxes);
    Rig rig;
    rig.run(pixels({40, 40, 40, 40}, kPixels));
    const Bytes prev = rig.prev(), trail = rig.trail();
    FrameData empty{};  // no input image
    // Both refusals must answer FF_FAIL and leave prev and trail as the copies taken after the
    // first frame.
    EXPECT_EQ(rig.fx.processFrameMulti(&empty), FF_FAIL);
    EXPECT_EQ(rig.fx.processFrameMulti(nullptr), FF_FAIL);
    // Cleared before checking, so no box can reach the sink after boxes goes out of scope.
    setErrorBoxSink(nullptr, nullptr);
    EXPECT_EQ(boxes, "Error: No valid input data presentError: pFrameData == NULL");
    EXPECT_EQ(rig.prev(), prev);
    EXPECT_EQ(rig.trail(), trail);
}

// Random frames under random and NaN parameters give the same bytes on both paths.
TEST(TrailDecay2Paths, FramesGiveSameBytes) {
    // outs[0] gathers the native bytes, outs[1] the generic ones.
    Bytes outs[2];
    for (int generic = 0; generic < 2; ++generic) {
        if (generic) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
        std::mt19937 rng(11);  // the same frames and parameters on both paths
        for (int ch : {3, 4}) {
            for (int set = 0; set < 4; ++set) {
                Rig rig(ch);
                for (int p = 0; p < TrailDecay2::kParamCount; ++p)
                    rig.set(p, set == 0 ? std::nanf("") : float(rng() % 1001) / 1000.0f);
                Bytes frame(size_t(kPixels * ch));
                for (int f = 0; f < 3; ++f) {
                    // About a third of the bytes change each frame and the rest stay, so the trail
                    // builds state across the three frames.
                    for (uint8_t& b : frame) b = rng() % 3 ? b : uint8_t(rng());
                    const Bytes out = rig.run(frame);
                    outs[generic].insert(outs[generic].end(), out.begin(), out.end());
                }
            }
        }
        restoreCpuFeatures();
    }
    EXPECT_EQ(outs[0], outs[1]);
}

}  // namespace
}  // namespace vyr
