#include <gtest/gtest.h>

#include <cmath>

#include "aura_probe.h"

namespace vyr::test {
namespace {

using P = Halo1::Param;
using Rig = EffectRig<AuraProbe<Halo1>>;

class Halo1Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, Halo1Test, testing::Bool(), pathName);

Rig& withRadius(Rig& rig, int r) { return rig.set(P::kGlowCoarse, valueFor(r, 256)).set(P::kGlowFine, 0); }

Rig& withKey(Rig& rig, int b, int g, int r, int threshold) {
    return rig.set(P::kBkgrBlue, valueFor(b, 255))
        .set(P::kBkgrGreen, valueFor(g, 255))
        .set(P::kBkgrRed, valueFor(r, 255))
        .set(P::kBkgrSimilarity, valueFor(threshold, 128));
}

// Each colour byte is compared on its own, the threshold included; byte 3 never counts.
TEST_P(Halo1Test, KeySplitsSpaceFromObjects) {
    struct Case {
        const char* what;
        int b, g, r, threshold;
        Pixel pixel;
        uint8_t mask;
    } cases[] = {
        {"threshold 0, the key colour", 10, 20, 30, 0, {10, 20, 30, 99}, 0},
        {"threshold 0, blue one off", 10, 20, 30, 0, {11, 20, 30, 99}, 255},
        {"threshold 0, red one off", 10, 20, 30, 0, {10, 20, 29, 99}, 255},
        {"default threshold 12 on black", 0, 0, 0, 12, {12, 12, 12, 0}, 0},
        {"13 in green alone", 0, 0, 0, 12, {0, 13, 0, 0}, 255},
        {"threshold 128 about 127: black", 127, 127, 127, 128, {0, 0, 0, 0}, 0},
        {"threshold 128 about 127: white", 127, 127, 127, 128, {255, 255, 255, 255}, 0},
        {"threshold 127 about 127: white", 127, 127, 127, 127, {255, 255, 255, 255}, 255},
        {"red compared with byte 2", 0, 0, 200, 5, {0, 0, 200, 0}, 0},
        {"alpha far from anything", 0, 0, 0, 0, {0, 0, 0, 255}, 0},
    };
    for (int ch : {3, 4}) {
        for (const Case& c : cases) {
            Rig rig(ch);
            withKey(rig, c.b, c.g, c.r, c.threshold);
            rig.run(pixels(Bytes(c.pixel.begin(), c.pixel.begin() + ch), kPathPixels));
            EXPECT_EQ(rig.keyMask(), Bytes(size_t(kPathPixels), c.mask)) << c.what << ", " << ch << " bytes";
        }
    }
}

// No objects: every plane is 0 and the whole frame turns black, alpha kept.
TEST_P(Halo1Test, AllBackground) {
    Rig rig(13, 9, FF_DEPTH_32);
    const Bytes out = rig.run(scene(13, 9, 4, {5, 3, 9, 77}, {}, [](int, int) { return false; }));
    EXPECT_EQ(rig.keyMask(), Bytes(13 * 9, 0));
    EXPECT_EQ(rig.blurH(), Bytes(13 * 9, 0));
    EXPECT_EQ(rig.glow(), Bytes(13 * 9, 0));
    EXPECT_EQ(out, pixels({0, 0, 0, 77}, 13 * 9));
}

// All objects with radius 0: the row pass gives 254, the column pass 253, and
// the objects are copied unchanged.
TEST_P(Halo1Test, AllObjectsWithRadiusZero) {
    Rig rig(13, 9, FF_DEPTH_32);
    withRadius(rig, 0);
    const Bytes in = pixels({200, 100, 50, 7}, 13 * 9);
    EXPECT_EQ(rig.run(in), in);
    EXPECT_EQ(rig.keyMask(), Bytes(13 * 9, 255));
    EXPECT_EQ(rig.blurH(), Bytes(13 * 9, 254));
    EXPECT_EQ(rig.glow(), Bytes(13 * 9, 253));
}

// One object pixel with r 2: 50 along its row at the five positions around
// it, then 50 * 13107 >> 16 = 9 down each of those columns; with "Glow Mul"
// 1.0 the level is 9 * 4096 >> 8 = 144 and a white glow shows 143.
TEST_P(Halo1Test, SingleObjectPixelWithRadiusTwo) {
    for (int ch : {3, 4}) {
        const int w = 9, h = 7;
        Rig rig(w, h, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
        withRadius(rig, 2).set(P::kGlowMul, 1.0f);
        rig.set(P::kGlowRed, 1.0f).set(P::kGlowGreen, 1.0f).set(P::kGlowBlue, 1.0f);
        const auto centre = [](int x, int y) { return x == 4 && y == 3; };
        const Bytes out = rig.run(scene(w, h, ch, {0, 0, 0, 100}, {255, 255, 255, 100}, centre));
        const auto box = [](int x, int y) { return x >= 2 && x <= 6 && y >= 1 && y <= 5; };
        Bytes blurH(size_t(w * h)), glow(size_t(w * h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                blurH[size_t(y * w + x)] = y == 3 && box(x, y) ? 50 : 0;
                glow[size_t(y * w + x)] = box(x, y) ? 9 : 0;
            }
        EXPECT_EQ(rig.blurH(), blurH);
        EXPECT_EQ(rig.glow(), glow);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Bytes expected = centre(x, y) ? Bytes{255, 255, 255, 100}
                                       : box(x, y) ? Bytes{143, 143, 143, 244}
                                                   : Bytes{0, 0, 0, 100};
                EXPECT_EQ(pixelAt(out, w, ch, x, y), Bytes(expected.begin(), expected.begin() + ch))
                    << x << "," << y << ", " << ch << " bytes";
            }
    }
}

// trunc(256 * coarse + 32 * fine), the sum formed in single precision and
// truncated once: a lone object pixel lights 2r + 1 positions of its row
// while 255 * blurScale >> 16 stays above 0.
TEST_P(Halo1Test, RadiusFromCoarseAndFine) {
    struct Case {
        float coarse, fine;
        int r;
        uint8_t value;
    } cases[] = {
        {0.15f, 0.0f, 38, 3},                 // the defaults
        {1.5f / 256, 1.5f / 32, 3, 36},       // 1.5 + 1.5: truncated apart they would give 2
        {0.0f, 1.0f, 32, 3},
        {0.0f, 0.0f, 0, 254},
        {std::nanf(""), 0.5f, 0, 254},        // a NaN sum counts as radius 0
    };
    for (const Case& c : cases) {
        Rig rig(101, 1, FF_DEPTH_24);
        rig.set(P::kGlowCoarse, c.coarse).set(P::kGlowFine, c.fine);
        rig.run(scene(101, 1, 3, {}, {255, 255, 255}, [](int x, int) { return x == 50; }));
        Bytes expected(101, 0);
        for (int x = 50 - c.r; x <= 50 + c.r; ++x) expected[size_t(x)] = c.value;
        EXPECT_EQ(rig.blurH(), expected) << "r " << c.r;
    }
}

// "Glow Coarse" and "Glow Fine" at 1.0: r 288, blurScale 113. A row shorter
// than r + 1 gets one value everywhere: its 40 objects give 40 * 255 * 113 >> 16.
TEST_P(Halo1Test, LargestRadiusOnAShortRow) {
    Rig rig(100, 2, FF_DEPTH_32);
    rig.set(P::kGlowCoarse, 1.0f).set(P::kGlowFine, 1.0f);
    rig.run(scene(100, 2, 4, {}, {255, 255, 255, 255}, [](int x, int y) { return y == 0 && x % 5 < 2; }));
    Bytes expected(200, 17);
    std::fill(expected.begin() + 100, expected.end(), 0);
    EXPECT_EQ(rig.blurH(), expected);
}

// Object bytes move toward the key colour by blendIn / 256, rounded toward
// minus infinity: with 255 input 255 over key 0 gives 0, input 0 under key 255 gives 254.
TEST_P(Halo1Test, BlendInPullsObjectsTowardTheKey) {
    struct Case {
        int blendIn;
        Pixel in;
        Pixel out;
    } cases[] = {
        {0, {255, 0, 100, 9}, {255, 0, 100, 9}},
        {255, {255, 0, 100, 9}, {0, 254, 0, 9}},
        {128, {200, 0, 101, 9}, {100, 127, 50, 9}},
    };
    for (int ch : {3, 4}) {
        for (const Case& c : cases) {
            Rig rig(ch);
            withKey(rig, 0, 255, 0, 0).set(P::kBkgrBlendIn, valueFor(c.blendIn, 255));
            const Bytes out = rig.run(pixels(Bytes(c.in.begin(), c.in.begin() + ch), kPathPixels));
            EXPECT_EQ(out, pixels(Bytes(c.out.begin(), c.out.begin() + ch), kPathPixels)) << c.blendIn;
        }
    }
}

// A 3 x 3 frame whose middle row is objects, r 1: the rows give 169, 254,
// 169 there, the columns 56, 84, 56 everywhere. The space rows show the
// default glow colour (255, 229, 114) at level (glow * gain) >> 8, limited
// to 255; their alpha 30 grows by the level.
TEST_P(Halo1Test, GlowLevelByGain) {
    struct Case {
        int gain;
        Pixel side, middle;  // columns 0 and 2, column 1
    } cases[] = {
        {0, {0, 0, 0, 30}, {0, 0, 0, 30}},
        {256, {24, 50, 55, 86}, {37, 75, 83, 114}},
        {1000, {97, 195, 217, 248}, {113, 228, 254, 255}},
        {4096, {113, 228, 254, 255}, {113, 228, 254, 255}},  // every glow byte of 16 or more is full
    };
    for (int ch : {3, 4}) {
        for (const Case& c : cases) {
            Rig rig(3, 3, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
            withRadius(rig, 1).set(P::kGlowMul, valueFor(c.gain, 4096));
            const Pixel object{90, 91, 92, 93};
            const Bytes out = rig.run(scene(3, 3, ch, {0, 0, 0, 30}, object, [](int, int y) { return y == 1; }));
            EXPECT_EQ(rig.glow(), Bytes({56, 84, 56, 56, 84, 56, 56, 84, 56}));
            const Bytes side(c.side.begin(), c.side.begin() + ch), middle(c.middle.begin(), c.middle.begin() + ch);
            const Bytes obj(object.begin(), object.begin() + ch);
            Bytes expected;
            for (const Bytes* p : {&side, &middle, &side, &obj, &obj, &obj, &side, &middle, &side})
                expected.insert(expected.end(), p->begin(), p->end());
            EXPECT_EQ(out, expected) << "gain " << c.gain << ", " << ch << " bytes";
        }
    }
}

// Every value a parameter can take, NaN included, counts: a NaN parameter
// acts as 0, so all-NaN parameters render as all-zero ones. "Bkgr
// Similarity" is the exception (a NaN there keys no pixel as space): it is 0
// in both.
TEST_P(Halo1Test, NanParametersActAsZero) {
    for (int ch : {3, 4}) {
        Rig nan(23, 5, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24), zero(23, 5, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
        for (int p = 0; p < P::kParamCount; ++p) {
            nan.set(p, p == P::kBkgrSimilarity ? 0.0f : std::nanf(""));
            zero.set(p, 0.0f);
        }
        const Bytes in = scene(23, 5, ch, {0, 0, 0, 30}, {0, 1, 0, 40}, [](int x, int y) { return (x + y) % 7 == 0; });
        EXPECT_EQ(nan.run(in), zero.run(in));
        EXPECT_EQ(nan.keyMask(), zero.keyMask());
    }
}

}  // namespace
}  // namespace vyr::test
