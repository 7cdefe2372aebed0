#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "effect_rig.h"
#include "pulse_probe.h"
#include "pulse.h"

namespace vyr::test {
namespace {

using Rig = EffectRig<PulseProbe<BeamPulse1>>;
using enum BeamPulse1::Param;

Pixel grey(uint8_t v, uint8_t a = 255) { return {v, v, v, a}; }

TEST(PulseTable, Values) {
    const int32_t* s = pulseTable();
    ASSERT_EQ(s, pulseTable()) << "one table for every instance";
    for (int i = 0; i <= 10; ++i) EXPECT_EQ(s[i], 128) << i;
    EXPECT_EQ(s[11], 129);
    EXPECT_EQ(s[6144], 1);
    for (int i = 0; i < kPulseTableSize; ++i) {
        ASSERT_GE(s[i], 1) << i;
        ASSERT_LE(s[i], 255) << i;
        // The maximum only at the crests.
        if (s[i] == 255) {
            ASSERT_EQ(i % 8192, 2048) << i;
        }
    }
    for (int k = 0; k < 8; ++k) EXPECT_EQ(s[2048 + 8192 * k], 255) << k;
    EXPECT_EQ(s[7936], 103);  // the first weight of a default pulse
}

// Instantiate builds no table: every instance, of either pulse plug-in and of
// any format, reads the one built on first use.
TEST(PulseTable, SharedByEveryInstance) {
    EffectRig<PulseProbe<BeamPulse1>> a(7, 3, FF_DEPTH_24), b(64, 48, FF_DEPTH_32);
    EffectRig<PulseProbe<BeamPulse2>> c(5, 5, FF_DEPTH_32);
    EXPECT_EQ(a.fx.fPulseTable, pulseTable());
    EXPECT_EQ(b.fx.fPulseTable, pulseTable());
    EXPECT_EQ(c.fx.fPulseTable, pulseTable());
}

// Capture happens strictly inside (rangeLo, rangeHi), keyed on BT.601 luma
// with the 0.299 weight on byte 0. One pixel per probe, one frame per range.
TEST(BeamPulse1, CapturesStrictlyInsideRange) {
    struct Probe {
        Pixel pixel;
        int luma;
        bool captured;
    };
    struct Range {
        float rangeMin, rangeMax;
        std::vector<Probe> probes;
    } ranges[] = {
        {0.5f, 1.0f,
         {{grey(127), 127, false}, {grey(128), 128, true}, {grey(254), 254, true}, {grey(255), 255, false}}},
        {0.25f, 0.5f,
         {{grey(63), 63, false}, {grey(64), 64, true}, {grey(126), 126, true}, {grey(127), 127, false},
          {{255, 0, 0, 9}, 76, true}, {{0, 0, 255, 9}, 29, false}}},
        {0.5f, 0.5f, {{grey(127), 127, false}, {grey(128), 128, false}}},
        {0.75f, 0.25f, {{grey(150), 150, false}}},
    };
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        for (const Range& r : ranges) {
            SCOPED_TRACE(testing::Message() << "depth " << depth << " range " << r.rangeMin << ".." << r.rangeMax);
            Rig rig(uint32_t(r.probes.size()), 1, depth);
            rig.set(kRangeMin, r.rangeMin);
            rig.set(kRangeMax, r.rangeMax);
            Bytes in;
            for (const Probe& p : r.probes) in.insert(in.end(), p.pixel.begin(), p.pixel.begin() + rig.ch);
            EXPECT_EQ(rig.run(in), in);  // capture and expiry both show the input
            for (size_t i = 0; i < r.probes.size(); ++i) {
                const Probe& p = r.probes[i];
                EXPECT_EQ(rig.phase(i), p.captured ? p.luma * 65536 : 0) << "luma " << p.luma;
                for (int b = 0; b < 3; ++b) EXPECT_EQ(rig.held(i, b), p.captured ? p.pixel[b] : 0) << "luma " << p.luma;
            }
        }
    }
}

// E = I + (((C - I) * w) >> 8) with an arithmetic shift: held 200 and
// weight S[65280] = 103 give 86 over input 10 and 232 (not 233) over 255.
TEST(BeamPulse1, EffectByteFormula) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        Rig rig(2, 1, depth);
        rig.run({grey(200), grey(200)});
        const Bytes out = rig.run({grey(10), grey(255)});
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(rig.effect(0, b), 86);
            EXPECT_EQ(rig.effect(1, b), 232);
            EXPECT_EQ(out[b], 86);
            EXPECT_EQ(out[rig.ch + b], 232);
            EXPECT_EQ(rig.held(0, b), 200);  // the held colour survives the pulse
        }
        EXPECT_EQ(rig.phase(0), 65280);
        EXPECT_EQ(rig.phase(1), 65280);
    }
}

// A pixel captured with luma Y, then fed white (never captured, above any
// held colour, so every pulsing frame shows below 255): the counter after the
// first frame out of range, then falling by phaseStep per frame, and the
// number of frames before it returns to the input.
TEST(BeamPulse1, PulseLengths) {
    struct Case {
        const char* what;
        uint8_t y;
        float fade, length;
        int32_t firstCounter;
        int frames;
    } cases[] = {
        {"defaults: 65536 - 256, period 32 frames", 200, 0.25f, 1.0f, 65280, 255},
        {"Fade 1.0 and Length 1.0: 65536 - 1024", 200, 1.0f, 1.0f, 64512, 63},
        {"longest at step 1024: ceil(65535 / 1024)", 129, 1.0f, 50303 / 65536.0f, 65535, 64},
        {"step lands on 2 * 65536: weight S[0] once", 171, 0.25f, 768 / 65536.0f, 0, 1},
        {"Fade 0 and Length 1.0: counter 0, weight S[0] once", 200, 0.0f, 1.0f, 0, 1},
        {"Length 0 expires at once", 200, 0.25f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(1, 1, FF_DEPTH_24);
        rig.set(kFade, c.fade);
        rig.set(kLength, c.length);
        const int32_t step = scaleParam(c.fade, 1024);
        rig.run({grey(c.y)});
        int frames = 0;
        for (int k = 0; k < 300; ++k) {
            const Bytes out = rig.run({grey(255)});
            if (k == 0) {
                EXPECT_EQ(rig.phase(0), c.firstCounter);
            }
            if (out[0] == 255) break;
            EXPECT_EQ(rig.phase(0), c.firstCounter - k * step) << "frame " << k;
            ++frames;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(rig.phase(0), 0);
        EXPECT_EQ(rig.held(0, 0), c.y);
    }
}

TEST(BeamPulse1, StepOntoMultipleOf65536ShowsHalfWeightThenExpires) {
    Rig rig(1, 1, FF_DEPTH_24);
    rig.set(kLength, 768 / 65536.0f);  // 171 * 768 - 256 = 2 * 65536
    rig.run({grey(171)});
    EXPECT_EQ(rig.run({grey(255)})[0], 255 + ((-84 * 128) >> 8));  // S[0] = 128: 213
    EXPECT_EQ(rig.phase(0), 0);
    EXPECT_EQ(rig.run({grey(255)})[0], 255);
}

// With "Fade" 0 the counter never falls: the weight stays for good.
TEST(BeamPulse1, FadeZeroKeepsItsWeight) {
    Rig rig(1, 1, FF_DEPTH_24);
    rig.set(kFade, 0.0f);
    rig.set(kLength, 2048 / 65536.0f);  // 129 * 2048 = 4 * 65536 + 2048: S[2048] = 255
    rig.run({grey(129)});
    for (int k = 0; k < 100; ++k) {
        const Bytes out = rig.run({grey(10)});
        ASSERT_EQ(out, Bytes(3, 10 + ((119 * 255) >> 8))) << k;  // 128
        ASSERT_EQ(rig.phase(0), 2048) << k;
    }
}

// A pixel is captured again while pulsing: its counter starts over.
TEST(BeamPulse1, RecaptureRestarts) {
    Rig rig(1, 1, FF_DEPTH_24);
    rig.run({grey(200)});
    for (int k = 0; k < 5; ++k) rig.run({grey(255)});
    EXPECT_EQ(rig.phase(0), 65536 - 5 * 256);
    EXPECT_EQ(rig.run({grey(150)}), Bytes(3, 150));
    EXPECT_EQ(rig.phase(0), 150 * 65536);
    EXPECT_EQ(rig.held(0, 0), 150);
    rig.run({grey(255)});
    EXPECT_EQ(rig.phase(0), 65280);
}

// Byte 3 at 32 bits: held and effect alpha per mode; the output keeps the
// input alpha except at "Alpha Mode" 1.0, where it is 255. Capture at alpha
// 77, then pulse over white at alpha 200 with weight 103.
TEST(BeamPulse1, AlphaModes) {
    struct Case {
        float alphaMode;
        uint8_t heldA, effectA, outA;
    } cases[] = {
        {0.0f, 255, 255, 200},  {0.49f, 255, 255, 200}, {0.5f, 77, 150, 200},
        {0.75f, 77, 150, 200},  {0.99f, 77, 150, 200},  {1.0f, 200, 200, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alphaMode);
        Rig rig(1, 1, FF_DEPTH_32);
        rig.set(kAlphaMode, c.alphaMode);
        rig.run({grey(200, 77)});
        const Bytes out = rig.run({grey(255, 200)});
        EXPECT_EQ(out, (Bytes{232, 232, 232, c.outA}));
        EXPECT_EQ(rig.held(0, 3), c.heldA);
        EXPECT_EQ(rig.effect(0, 3), c.effectA);
    }
}

// After instantiate every counter is 0: pixels out of range expire at once
// and the whole output is the input, alpha included.
TEST(BeamPulse1, FirstFrameShowsInput) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        Rig rig(3, 2, depth);
        const Bytes in = rig.frame({{0, 0, 0, 0}, {255, 255, 255, 17}, {12, 200, 90, 128},
                                    {255, 0, 0, 255}, grey(127, 3), {0, 0, 255, 99}});
        EXPECT_EQ(rig.run(in), in);
        // Only pixel 2 (luma 131) is in the range.
        const int32_t phase[] = {0, 0, 131 * 65536, 0, 0, 0};
        for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rig.phase(i), phase[i]) << i;
        EXPECT_EQ(rig.held(2, 1), 200);
        EXPECT_EQ(rig.held(4, 1), 0);
    }
}

// "FX Amount" 0 gives the input's colour, 1.0 the effect image's.
TEST(BeamPulse1, FxAmountEnds) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        for (float amount : {0.0f, 1.0f}) {
            Rig rig(2, 1, depth);
            rig.set(kAmount, amount);
            rig.run({grey(200), grey(200)});
            const Bytes in = rig.frame({grey(10, 40), grey(255, 60)});
            const Bytes out = rig.run(in);
            for (size_t i = 0; i < 2; ++i)
                for (int b = 0; b < 3; ++b)
                    EXPECT_EQ(out[i * rig.ch + b], amount == 0 ? in[i * rig.ch + b] : rig.effect(i, b));
            EXPECT_NE(rig.effect(0, 0), 10);
        }
    }
}

// A call refused by the entry contract leaves the effect's state alone.
TEST(BeamPulse1, RefusedCallKeepsState) {
    Rig rig(2, 1, FF_DEPTH_32);
    rig.run({grey(200), grey(150)});
    rig.run({grey(255), grey(150)});
    const Bytes held = rig.whole(rig.fx.fHeldFrame);
    const std::vector<int32_t> phase{rig.phase(0), rig.phase(1)};
    CaughtBoxes boxes;
    FrameData empty{};
    EXPECT_EQ(rig.obj.processFrameMulti(nullptr), FF_FAIL);
    EXPECT_EQ(rig.obj.processFrameMulti(&empty), FF_FAIL);
    EXPECT_EQ(boxes.count, 2);
    EXPECT_EQ(rig.whole(rig.fx.fHeldFrame), held);
    EXPECT_EQ(rig.phase(0), phase[0]);
    EXPECT_EQ(rig.phase(1), phase[1]);
    // The instance goes on from where it was.
    rig.run({grey(255), grey(255)});
    EXPECT_EQ(rig.phase(0), 65280 - 256);
}

// NaN parameters give INT32_MIN integers: no capture, every counter wraps
// below zero and expires, table indices stay in bounds.
TEST(BeamPulse1, NanParameters) {
    const float nan = std::nanf("");
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        Rig rig(2, 1, depth);
        rig.run({grey(200), grey(129)});
        rig.run({grey(255), grey(10)});
        for (int i = 0; i < BeamPulse1::kParamCount; ++i) rig.set(i, nan);
        for (int k = 0; k < 3; ++k) {
            const Bytes in = rig.frame({grey(200, 5), grey(10, 6)});
            rig.run(in);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_EQ(rig.phase(i), 0);
                for (int b = 0; b < rig.ch; ++b) EXPECT_EQ(rig.effect(i, b), in[i * rig.ch + b]);
            }
        }
    }
}

// One NaN slot at a time, through capture and pulse (a NaN "Length" loads
// counters that wrap): every effect byte stays between input and held byte.
TEST(BeamPulse1, SingleNanParameter) {
    for (int slot = 0; slot < BeamPulse1::kParamCount; ++slot) {
        SCOPED_TRACE(slot);
        Rig rig(2, 1, FF_DEPTH_32);
        rig.set(slot, std::nanf(""));
        rig.run({grey(200), grey(129)});
        for (int k = 0; k < 3; ++k) {
            const Bytes in = rig.frame({grey(255), grey(10)});
            rig.run(in);
            for (size_t i = 0; i < 2; ++i) {
                for (int b = 0; b < 3; ++b) {
                    const int lo = std::min(in[i * 4 + b], rig.held(i, b));
                    const int hi = std::max(in[i * 4 + b], rig.held(i, b));
                    EXPECT_GE(rig.effect(i, b), lo);
                    EXPECT_LE(rig.effect(i, b), hi);
                }
            }
        }
    }
}

}  // namespace
}  // namespace vyr::test
