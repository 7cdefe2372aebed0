#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effect_rig.h"
#include "pulse_probe.h"

namespace vyr::test {
namespace {

using Rig = EffectRig<PulseProbe<BeamPulse2>>;
using P = BeamPulse2::Param;

// Each parameter acts on its own byte only: R on byte 2, G on 1, B on 0, A on 3.
TEST(BeamPulse2, ParametersActOnTheirByte) {
    struct Case {
        int param;
        float value;
        int byte;  // the byte that is not captured
    } cases[] = {
        {P::kRangeMinR, 0.9f, 2}, {P::kRangeMinG, 0.9f, 1}, {P::kRangeMinB, 0.9f, 0}, {P::kRangeMinA, 0.9f, 3},
        {P::kRangeMaxR, 0.5f, 2}, {P::kRangeMaxG, 0.5f, 1}, {P::kRangeMaxB, 0.5f, 0}, {P::kRangeMaxA, 0.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        Rig rig(1, 1, FF_DEPTH_32);
        rig.set(c.param, c.value);
        rig.run({{200, 200, 200, 200}});
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(rig.phase(0, b), b == c.byte ? 0 : 200 * 255) << b;
            EXPECT_EQ(rig.held(0, b), b == c.byte ? 0 : 200) << b;
        }
    }
}

// Bytes captured at B 128, G 147, R 168, A 130, then fed 255 (never captured,
// above every held value, so a pulsing byte shows below 255): frames each
// byte pulses before it returns to the input, each by its own group. With the
// defaults a byte of value v pulses ceil(255 v / 63) - 1 frames.
TEST(BeamPulse2, PulseLengthPerByte) {
    constexpr int kNever = -1;
    struct Setting {
        int param;
        float value;
    };
    struct Case {
        const char* what;
        std::vector<Setting> settings;
        int frameCount;
        std::array<int, 4> frames;
    } cases[] = {
        {"defaults", {}, 700, {518, 594, 679, 526}},
        {"B: Fade 1.0, 32640 / 255 - 1; G: Fade 0, for good; R: Length 0, at once; "
         "A: Length 0.5 and Fade 1.0, ceil(130 * 127 / 255) - 1",
         {{P::kFadeB, 1.0f}, {P::kFadeG, 0.0f}, {P::kLengthR, 0.0f}, {P::kLengthA, 0.5f}, {P::kFadeA, 1.0f}},
         200,
         {127, kNever, 0, 64}},
    };
    const Pixel captured{128, 147, 168, 130};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(1, 1, FF_DEPTH_32);
        for (const Setting& s : c.settings) rig.set(s.param, s.value);
        rig.run({captured});
        std::array<int, 4> frames{kNever, kNever, kNever, kNever};
        for (int k = 0; k < c.frameCount; ++k) {
            const Bytes out = rig.run({{255, 255, 255, 255}});
            for (int b = 0; b < 4; ++b) {
                // Byte 3 of the output is the input's: watch the effect image.
                const uint8_t shown = b < 3 ? out[b] : rig.effect(0, 3);
                if (frames[b] == kNever && shown == 255) frames[b] = k;
            }
        }
        EXPECT_EQ(frames, c.frames);
        for (int b = 0; b < 4; ++b) EXPECT_EQ(rig.phase(0, b), c.frames[b] == kNever ? captured[b] * 255 : 0) << b;
    }
}

// With the defaults the first counter is v * 255 - 63 and the weight runs
// through the table from there: alpha captured at 150 and fed 20 gives
// counter 38187, weight S[38187] = 20 and effect byte 20 + (130 * 20 >> 8).
// Byte 3 of the output is the input's under every mode.
TEST(BeamPulse2, AlphaModes) {
    struct Case {
        float alphaMode;
        uint8_t heldA, effectA;
        int32_t counterA;
    } cases[] = {
        {0.0f, 255, 255, 0}, {0.25f, 255, 255, 0}, {0.5f, 150, 30, 38187},
        {0.75f, 150, 30, 38187}, {0.99f, 150, 30, 38187}, {1.0f, 20, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alphaMode);
        Rig rig(1, 1, FF_DEPTH_32);
        rig.set(P::kAlphaMode, c.alphaMode);
        rig.run({{200, 200, 200, 150}});
        const Bytes out = rig.run({{255, 255, 255, 20}});
        EXPECT_EQ(out[3], 20);
        EXPECT_EQ(rig.held(0, 3), c.heldA);
        EXPECT_EQ(rig.effect(0, 3), c.effectA);
        EXPECT_EQ(rig.phase(0, 3), c.counterA);
        EXPECT_EQ(rig.phase(0, 0), 200 * 255 - 63);
    }
}

// 24-bit video: the alpha group and "Alpha Mode" change nothing.
TEST(BeamPulse2, Depth24IgnoresAlphaGroup) {
    Rig plain(2, 1, FF_DEPTH_24), odd(2, 1, FF_DEPTH_24);
    for (int p : {P::kRangeMinA, P::kRangeMaxA, P::kFadeA, P::kLengthA, P::kAlphaMode}) odd.set(p, 0.0f);
    const Bytes frames[] = {plain.frame({{200, 130, 250, 0}, {10, 240, 128, 0}}),
                            plain.frame({{255, 255, 0, 0}, {12, 34, 56, 0}}),
                            plain.frame({{255, 0, 255, 0}, {0, 0, 0, 0}})};
    for (const Bytes& f : frames) {
        EXPECT_EQ(plain.run(f), odd.run(f));
        EXPECT_EQ(plain.whole(plain.fx.fPulseFrame), odd.whole(odd.fx.fPulseFrame));
        EXPECT_EQ(odd.phase(0, 3), 0);
        EXPECT_EQ(odd.phase(1, 3), 0);
    }
}

// After instantiate every counter is 0: the first output is the input.
TEST(BeamPulse2, FirstFrameShowsInput) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        Rig rig(3, 2, depth);
        const Bytes in = rig.frame({{0, 0, 0, 0}, {255, 255, 255, 17}, {12, 200, 90, 128},
                                    {255, 0, 130, 255}, {127, 128, 3, 200}, {0, 0, 255, 99}});
        EXPECT_EQ(rig.run(in), in);
        EXPECT_EQ(rig.phase(2, 1), 200 * 255);
        EXPECT_EQ(rig.phase(2, 0), 0);
        EXPECT_EQ(rig.phase(4, 0), 0);
        EXPECT_EQ(rig.phase(4, 1), 128 * 255);
    }
}

// "FX Amount" 0 gives the input's colour, 1.0 the effect image's; alpha stays the input's.
TEST(BeamPulse2, FxAmountEnds) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        for (float amount : {0.0f, 1.0f}) {
            Rig rig(1, 1, depth);
            rig.set(P::kAmount, amount);
            rig.run({{200, 150, 250, 180}});
            const Bytes in = rig.frame({{10, 20, 30, 40}});
            const Bytes out = rig.run(in);
            for (int b = 0; b < 3; ++b) EXPECT_EQ(out[b], amount == 0 ? in[b] : rig.effect(0, b));
            if (rig.ch == 4) {
                EXPECT_EQ(out[3], 40);
            }
            EXPECT_NE(rig.effect(0, 0), 10);
        }
    }
}

TEST(BeamPulse2, RefusedCallKeepsState) {
    Rig rig(1, 1, FF_DEPTH_32);
    rig.run({{200, 150, 250, 180}});
    rig.run({{10, 20, 30, 40}});
    const Bytes held = rig.whole(rig.fx.fHeldFrame);
    std::array<int32_t, 4> phase;
    for (int b = 0; b < 4; ++b) phase[b] = rig.phase(0, b);
    {
        const CaughtBoxes boxes;
        EXPECT_EQ(rig.obj.processFrameMulti(nullptr), FF_FAIL);
        EXPECT_EQ(boxes.count, 1);
    }
    EXPECT_EQ(rig.whole(rig.fx.fHeldFrame), held);
    for (int b = 0; b < 4; ++b) EXPECT_EQ(rig.phase(0, b), phase[b]);
}

// Every slot NaN: no capture, every colour counter expires (byte 3 is not
// pulsed in the mode NaN selects), the output is the input.
TEST(BeamPulse2, NanParameters) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        Rig rig(2, 1, depth);
        rig.run({{200, 150, 250, 180}, {130, 140, 160, 170}});
        rig.run({{10, 20, 30, 40}, {0, 0, 0, 0}});
        for (int i = 0; i < BeamPulse2::kParamCount; ++i) rig.set(i, std::nanf(""));
        for (int k = 0; k < 3; ++k) {
            const Bytes in = rig.frame({{200, 150, 250, 180}, {1, 2, 3, 4}});
            EXPECT_EQ(rig.run(in), in);
            for (size_t i = 0; i < 2; ++i)
                for (int b = 0; b < 3; ++b) EXPECT_EQ(rig.phase(i, b), 0);
        }
    }
}

}  // namespace
}  // namespace vyr::test
