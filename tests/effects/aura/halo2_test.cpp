#include <gtest/gtest.h>

#include "aura_probe.h"

namespace vyr::test {
namespace {

using P = Halo2;  // its own parameters and those it takes from VyrHalo1
using Rig = EffectRig<Halo2Probe>;

class Halo2Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, Halo2Test, testing::Bool(), pathName);

uint32_t depthOf(int ch) { return ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24; }

// Three moving scenes of objects over a black background, with glow between them.
Bytes movingScene(int t, int ch) {
    return scene(31, 17, ch, {3, 2, 1, 60}, {uint8_t(40 + 9 * t), 200, 90, 20},
                 [t](int x, int y) { return (x - 3 * t) % 9 == 0 || (y == 8 && x > 10 + t); });
}

// "Feedback" 0 mixes nothing in: the output is VyrHalo1's.
TEST_P(Halo2Test, FeedbackZeroIsHalo1) {
    for (int ch : {3, 4}) {
        Rig halo2(31, 17, depthOf(ch));
        EffectRig<AuraProbe<Halo1>> halo1(31, 17, depthOf(ch));
        halo2.set(P::kFeedback, 0.0f);
        for (auto* rig : {&halo2.obj, &halo1.obj}) {
            rig->setParameter(P::kGlowCoarse, 0.03f);
            rig->setParameter(P::kGlowMul, 0.5f);
        }
        for (int t = 0; t < 3; ++t) EXPECT_EQ(halo2.run(movingScene(t, ch)), halo1.run(movingScene(t, ch))) << t;
    }
}

// n pixels of grey v with alpha a, in ch bytes.
Bytes greys(uint8_t v, uint8_t a, int n, int ch) {
    Bytes pixel{v, v, v, a};
    pixel.resize(size_t(ch));
    return pixels(pixel, n);
}

// Defaults (feedback 51): the first frame mixes the aura image with black,
// where both formats agree (200 -> 160). The next frame is all space, an
// aura image of black over the history 200, and there the operators differ:
// over gives (2601 * 200 + 32512) / 65025 = 8, plus (51 * 200 + 127) / 255 = 40.
// Byte 3 is the aura image's: the input alpha plus a level of 0.
TEST_P(Halo2Test, HistoryMixesByFormat) {
    for (int ch : {3, 4}) {
        Rig rig(5, 3, depthOf(ch));
        EXPECT_EQ(rig.run(greys(200, 99, 15, ch)), greys(160, 99, 15, ch));
        EXPECT_EQ(rig.prev(), greys(200, 99, 15, ch));
        EXPECT_EQ(rig.run(greys(0, 50, 15, ch)), greys(ch == 4 ? 40 : 8, 50, 15, ch));
        EXPECT_EQ(rig.prev(), greys(0, 50, 15, ch));
    }
}

// "Feedback" 1.0: the colour bytes are the previous input's (zeros at
// first), byte 3 the aura image's. The history is the raw input, whatever
// the parameters did to the output, and a parameter change between frames
// mixes the new output with the input kept before it.
TEST_P(Halo2Test, FullFeedbackAndAParameterChange) {
    for (int ch : {3, 4}) {
        Rig rig(31, 17, depthOf(ch));
        EffectRig<AuraProbe<Halo1>> halo1(31, 17, depthOf(ch));
        rig.set(P::kFeedback, 1.0f);
        const Bytes a = movingScene(0, ch), b = movingScene(1, ch), c = movingScene(2, ch);
        const auto colourOf = [ch](const Bytes& colour, const Bytes& alpha) {
            Bytes mixed = alpha;
            for (size_t i = 0; i < mixed.size(); ++i)
                if (ch == 3 || i % 4 != 3) mixed[i] = colour[i];
            return mixed;
        };
        EXPECT_EQ(rig.run(a), colourOf(Bytes(a.size(), 0), halo1.run(a)));
        EXPECT_EQ(rig.prev(), a);
        EXPECT_EQ(rig.run(b), colourOf(a, halo1.run(b)));
        EXPECT_EQ(rig.prev(), b);
        // Feedback 0 and a wider glow from the next frame on.
        rig.set(P::kFeedback, 0.0f).set(P::kGlowCoarse, 0.05f);
        halo1.set(P::kGlowCoarse, 0.05f);
        EXPECT_EQ(rig.run(c), halo1.run(c));
        EXPECT_EQ(rig.prev(), c);
        // And back to full: the history is c, the raw input.
        rig.set(P::kFeedback, 1.0f);
        EXPECT_EQ(rig.run(a), colourOf(c, halo1.run(a)));
    }
}

// A still input shows the same mix in every frame after the first.
TEST_P(Halo2Test, StillInputSettles) {
    for (int ch : {3, 4}) {
        Rig rig(31, 17, depthOf(ch));
        rig.set(P::kFeedback, 0.6f);
        const Bytes in = movingScene(1, ch);
        const Bytes first = rig.run(in), second = rig.run(in);
        EXPECT_NE(first, second);
        EXPECT_EQ(rig.run(in), second);
        EXPECT_EQ(rig.run(in), second);
    }
}

}  // namespace
}  // namespace vyr::test
