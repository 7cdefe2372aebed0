#include <gtest/gtest.h>

#include <cmath>

#include "aura_probe.h"

namespace vyr::test {
namespace {

using P = Halo3::Param;
using Rig = EffectRig<AuraProbe<Halo3>>;

class Halo3Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, Halo3Test, testing::Bool(), pathName);

// A 120 x 100 frame whose left half is one object colour, over black with alpha 10.
constexpr int kW = 120, kH = 100;
const Pixel kObject{90, 80, 70, 10};
Bytes halfObject(int ch) { return scene(kW, kH, ch, {0, 0, 0, 10}, kObject, [](int x, int) { return x < 60; }); }

// Space pixels on row 50 at growing distance from the object, under the
// default colours (aura 1: 255, 229, 114; aura 2: 51, 51, 255).
TEST_P(Halo3Test, TwoAurasBesideALargeObject) {
    struct Case {
        const char* what;
        float adjust1, adjust2;
        int x;
        Pixel out;
    } cases[] = {
        // Defaults (r1 35, gain1 573; r2 46, gain2 737): both levels 255 next to
        // the object show aura 1's colour, alpha full.
        {"defaults, beside", 0.14f, 0.18f, 60, {113, 228, 254, 255}},
        {"defaults, levels 196 and 255", 0.14f, 0.18f, 70, {125, 146, 161, 235}},
        {"defaults, levels 116 and 201", 0.14f, 0.18f, 80, {131, 68, 74, 168}},
        {"defaults, out of reach", 0.14f, 0.18f, 119, {0, 0, 0, 10}},
        // Aura 1 off: aura 2 alone, (t2 * 255) >> 8.
        {"aura 1 off", 0.0f, 0.18f, 60, {253, 49, 49, 137}},
        // Aura 2 off (r1 5, gain1 81, level 36): t1 + ((-t1 * 219) >> 8).
        {"aura 2 off", 0.02f, 0.0f, 60, {2, 4, 5, 28}},
    };
    for (int ch : {3, 4}) {
        for (const Case& c : cases) {
            Rig rig(kW, kH, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
            rig.set(P::kGlow1Adjust, c.adjust1).set(P::kGlow2Adjust, c.adjust2);
            const Bytes out = rig.run(halfObject(ch));
            EXPECT_EQ(pixelAt(out, kW, ch, c.x, 50), Bytes(c.out.begin(), c.out.begin() + ch))
                << c.what << ", " << ch << " bytes";
            // Objects are copied, alpha included.
            EXPECT_EQ(pixelAt(out, kW, ch, 59, 50), Bytes(kObject.begin(), kObject.begin() + ch));
        }
    }
}

// Each aura blurs the one mask with its own radius: a lone object pixel lights
// 2r + 1 positions of its row in each row plane (r1 35, r2 46).
TEST_P(Halo3Test, EachAuraHasItsRadius) {
    Rig rig(101, 1, FF_DEPTH_32);
    rig.run(scene(101, 1, 4, {}, {255, 255, 255, 0}, [](int x, int) { return x == 50; }));
    EXPECT_EQ(nonZero(rig.blurH(0)), 71);
    EXPECT_EQ(nonZero(rig.blurH(1)), 93);
    EXPECT_EQ(rig.blurH(0)[50], (255 * 923) >> 16);
    EXPECT_EQ(rig.blurH(1)[50], (255 * 704) >> 16);
}

// A NaN parameter acts as 0, in every row of the table but "Bkgr
// Similarity" (a NaN there keys no pixel as space), which is 0 in both.
TEST_P(Halo3Test, NanParametersActAsZero) {
    for (int ch : {3, 4}) {
        Rig nan(kW, kH, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24), zero(kW, kH, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
        for (int p = 0; p < P::kParamCount; ++p) {
            const bool finite = p == P::kGlow1Adjust || p == P::kBkgrSimilarity;
            nan.set(p, finite ? (p == P::kGlow1Adjust ? 0.14f : 0.0f) : std::nanf(""));
            zero.set(p, p == P::kGlow1Adjust ? 0.14f : 0.0f);
        }
        nan.set(P::kGlow1Red, 1.0f);
        zero.set(P::kGlow1Red, 1.0f);
        EXPECT_EQ(nan.run(halfObject(ch)), zero.run(halfObject(ch)));
    }
}

}  // namespace
}  // namespace vyr::test
