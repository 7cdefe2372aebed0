#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "caller_frame_set.h"
#include "effect_rig.h"
#include "mirror_probe.h"

namespace vyr::test {
namespace {

using P = MirrorSelf1::Param;
using Rig = EffectRig<MirrorProbe<MirrorSelf1>>;

class MirrorSelf1Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, MirrorSelf1Test, testing::Bool(), pathName);

// A 3 x 1 frame under "Zoom" 0, where every pixel reflects the centre, pixel 1.
struct CentreRig : Rig {
    CentreRig(int ch, int amount, int feedback) : Rig(3, 1, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24) {
        set(P::kZoom, 0).set(P::kAmount, valueFor(amount, 255)).set(P::kFeedback, valueFor(feedback, 255));
    }
};

TEST_P(MirrorSelf1Test, ZoomZeroReflectsTheCentre) {
    for (int ch : {3, 4}) {
        Rig rig(5, 3, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
        rig.set(P::kZoom, 0).set(P::kAmount, 1.0f);
        Bytes in = pattern(rig.frameBytes(), 3);
        const Bytes out = rig.run(in);
        const Bytes centre(in.begin() + 7 * ch, in.begin() + 8 * ch);  // pixel (2, 1)
        EXPECT_EQ(rig.effectFrame(), pixels(centre, 15)) << ch;
        for (size_t i = 0; i < 15; ++i)
            for (int b = 0; b < ch; ++b)
                EXPECT_EQ(out[i * ch + b], b == 3 ? in[i * ch + 3] : centre[b]) << "pixel " << i << " byte " << b;
    }
}

TEST_P(MirrorSelf1Test, StepTowardTheOwnPixelFloors) {
    // Ainv 51, no feedback: e = q + floor((p - q) * 51 / 256), q = 100 the centre.
    CentreRig rig(4, 204, 0);
    rig.run({{200, 0, 100, 101}, {100, 100, 100, 100}, {0, 255, 99, 1}});
    EXPECT_EQ(rig.effectFrame(), Bytes({119, 80, 100, 100, 100, 100, 100, 100, 80, 130, 99, 80}));
}

TEST_P(MirrorSelf1Test, FullFeedbackNeverRises) {
    // F 255, Ainv 0 (m = q): above m a byte falls by at least 1 a frame, below m it keeps its value.
    CentreRig rig(4, 255, 255);
    rig.fx.fEffectFrame[0] = 200;
    rig.fx.fEffectFrame[1] = 50;
    rig.fx.fEffectFrame[2] = 101;
    rig.run({{9, 9, 9, 9}, {0, 100, 100, 7}, {9, 9, 9, 9}});
    EXPECT_EQ(rig.effectFrame()[0], 199);
    EXPECT_EQ(rig.effectFrame()[1], 50);
    EXPECT_EQ(rig.effectFrame()[2], 100);
}

TEST_P(MirrorSelf1Test, RedTakesItsStepsInTheOtherOrderAt24Bits) {
    // Ainv 127, F 128, from a black effect image: bytes 0 and 1 step toward p
    // first, red toward the previous effect first; at 32 bits every byte alike.
    const std::vector<Pixel> in = {{200, 200, 200, 200}, {40, 40, 40, 40}, {40, 40, 40, 40}};
    CentreRig rig24(3, 128, 128);
    rig24.run(rig24.frame({in[0], in[1], in[2]}));
    EXPECT_EQ(rig24.effectFrame(), Bytes({59, 59, 109, 20, 20, 29, 20, 20, 29}));
    CentreRig rig32(4, 128, 128);
    rig32.run(rig32.frame({in[0], in[1], in[2]}));
    EXPECT_EQ(rig32.effectFrame(), Bytes({59, 59, 59, 59, 20, 20, 20, 20, 20, 20, 20, 20}));
}

TEST_P(MirrorSelf1Test, AmountZeroLeavesTheInputWhileTheEffectMoves) {
    // m = p - 1 where the reflected value is below p, p elsewhere.
    CentreRig rig(4, 0, 0);
    const Bytes in = rig.frame({{200, 50, 100, 7}, {100, 100, 100, 100}, {101, 99, 0, 255}});
    EXPECT_EQ(rig.run(in), in);
    EXPECT_EQ(rig.effectFrame(), Bytes({199, 50, 100, 7, 100, 100, 100, 100, 100, 99, 0, 254}));
}

TEST_P(MirrorSelf1Test, FeedbackZeroForgetsThePreviousFrame) {
    CentreRig rig(3, 204, 0);
    rig.run({{1, 2, 3}, {250, 250, 250}, {4, 5, 6}});
    const Bytes second = rig.frame({{10, 20, 30}, {40, 50, 60}, {70, 80, 90}});
    rig.run(second);
    const Bytes once = rig.effectFrame();
    CentreRig fresh(3, 204, 0);
    fresh.run(second);
    EXPECT_EQ(once, fresh.effectFrame());
}

TEST_P(MirrorSelf1Test, FeedbackFadesInFromBlack) {
    // F 128 over a still frame: the effect rises toward m frame by frame.
    CentreRig rig(3, 255, 128);
    std::vector<int> red;
    for (int f = 0; f < 4; ++f) {
        rig.run({{0, 0, 0}, {0, 0, 200}, {0, 0, 0}});
        red.push_back(rig.effectFrame()[2]);
    }
    EXPECT_EQ(red, std::vector<int>({100, 150, 175, 187}));
}

TEST_P(MirrorSelf1Test, BlackPixelOfAWideFrameWrapsItsPhase) {
    // 1920 x 1, "Zoom" 1.0, pixel 0 black: d * z wraps, the modulo gives 4661, column 1166.
    Rig rig(1920, 1, FF_DEPTH_32);
    rig.set(P::kZoom, 1.0f).set(P::kAmount, 1.0f);
    Bytes in(rig.frameBytes());
    for (size_t i = 1; i < 1920; ++i) in[i * 4] = uint8_t(i), in[i * 4 + 1] = uint8_t(i >> 8), in[i * 4 + 2] = 99;
    rig.run(in);
    const Bytes e = rig.effectFrame();
    EXPECT_EQ(Bytes(e.begin(), e.begin() + 3), Bytes({uint8_t(1166), uint8_t(1166 >> 8), 99}));
}

TEST_P(MirrorSelf1Test, AmountFullGivesTheEffectImageWithTheInputsAlpha) {
    Rig rig(7, 5, FF_DEPTH_32);
    rig.set(P::kAmount, 1.0f).set(P::kFeedback, 0.3f);
    const Bytes in = pattern(rig.frameBytes(), 1);
    rig.run(in);
    const Bytes in2 = pattern(rig.frameBytes(), 2);
    const Bytes out = rig.run(in2);
    const Bytes e = rig.effectFrame();
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i % 4 == 3 ? in2[i] : e[i]) << i;
}

TEST_P(MirrorSelf1Test, FailedFrameLeavesTheEffectImage) {
    Rig rig(7, 5, FF_DEPTH_24);
    rig.run(pattern(rig.frameBytes(), 1));
    const Bytes before = rig.effectFrame();
    const CaughtBoxes boxes;
    EXPECT_EQ(rig.obj.processFrameMulti(nullptr), FF_FAIL);
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(rig.effectFrame(), before);
}

TEST(MirrorSelf1Paths, FramesAndStateAlike) {
    expectPathsAlike<Rig>([](const Rig& rig) { return rig.effectFrame(); });
}

// The pixel rule's two paths over random bytes (extremes often) at every
// pair of byte weights that matters, spans long and short.
template <int Ch>
void expectRulePathsAlike() {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1";
    std::mt19937 rng(3);
    constexpr int kCount = 23;
    const auto anyByte = [&] { return rng() % 3 ? uint8_t(rng()) : uint8_t(rng() % 2 ? 255 : 0); };
    for (const int32_t inverse : {0, 1, 51, 127, 128, 200, 254, 255})
        for (const int32_t feedback : {0, 1, 76, 128, 129, 254, 255}) {
            Bytes p(kCount * Ch), in(64 * Ch), e(kCount * Ch);
            for (uint8_t& v : p) v = anyByte();
            for (uint8_t& v : in) v = anyByte();
            for (uint8_t& v : e) v = anyByte();
            std::vector<size_t> source(kCount);
            for (size_t& s : source) s = rng() % 64;
            for (const int count : {kCount, 4, 3}) {
                Bytes generic = e, simd = e;
                mirrorSelfSpanGeneric<Ch>(p.data(), in.data(), source.data(), generic.data(), count, inverse, feedback);
                mirrorSelfSpanSse41<Ch>(p.data(), in.data(), source.data(), simd.data(), count, inverse, feedback);
                ASSERT_EQ(generic, simd) << Ch << " " << inverse << " " << feedback << " " << count;
            }
        }
}

TEST(MirrorSelf1Paths, RuleAlikeAt24Bits) { expectRulePathsAlike<3>(); }
TEST(MirrorSelf1Paths, RuleAlikeAt32Bits) { expectRulePathsAlike<4>(); }

}  // namespace
}  // namespace vyr::test
