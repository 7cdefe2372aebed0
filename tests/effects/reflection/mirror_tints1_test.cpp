#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "caller_frame_set.h"
#include "effect_rig.h"
#include "mirror_probe.h"

namespace vyr::test {
namespace {

using P = MirrorTints1::Param;
using Rig = EffectRig<MirrorProbe<MirrorTints1>>;

class MirrorTints1Test : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, MirrorTints1Test, testing::Bool(), pathName);

size_t at(int x, int y, int w, int ch) { return (size_t(y) * size_t(w) + size_t(x)) * size_t(ch); }

TEST_P(MirrorTints1Test, BlueOfTheVgaCornerByItsOwnValue) {
    // 640 x 480, "Zoom Blue" 245, pixel (0, 0): blue 0 clamps both phases and
    // reads pixel (321, 240); blue 255 gives phases -308 and -230, pixel (15, 46).
    struct Case { uint8_t blue; int sx, sy; } cases[] = {{0, 321, 240}, {255, 15, 46}};
    for (const Case& c : cases) {
        Rig rig(640, 480, FF_DEPTH_32);
        rig.set(P::kAmount, 1.0f);
        Bytes in = pattern(rig.frameBytes(), 4);
        in[0] = c.blue;
        rig.run(in);
        EXPECT_EQ(rig.effectFrame()[0], in[at(c.sx, c.sy, 640, 4)]) << int(c.blue);
    }
}

TEST_P(MirrorTints1Test, GreyUnderEqualZoomsTakesOnePixelWhole) {
    // Random colours, nearly all distinct: where a grey pixel's three maps
    // agree, its bytes are some one input pixel's; the default zooms split them.
    std::mt19937 rng(5);
    for (const bool equalZooms : {true, false}) {
        Rig rig(64, 48, FF_DEPTH_24);
        if (equalZooms) rig.set(P::kZoomRed, 0.4f).set(P::kZoomGreen, 0.4f).set(P::kZoomBlue, 0.4f);
        Bytes in(rig.frameBytes());
        for (uint8_t& b : in) b = uint8_t(rng());
        for (size_t i = 0; i < in.size(); i += 3 * 7) in[i + 1] = in[i + 2] = in[i];  // every 7th pixel grey
        rig.run(in);
        std::set<std::vector<uint8_t>> colours;
        for (size_t i = 0; i < in.size(); i += 3) colours.insert({in[i], in[i + 1], in[i + 2]});
        const Bytes e = rig.effectFrame();
        int whole = 0, greys = 0;
        for (size_t i = 0; i < in.size(); i += 3 * 7, ++greys)
            whole += colours.count({e[i], e[i + 1], e[i + 2]}) == 1;
        if (equalZooms)
            EXPECT_EQ(whole, greys);
        else
            EXPECT_LT(whole, greys / 2);
    }
}

TEST_P(MirrorTints1Test, ZoomZeroTakesThatByteFromTheCentre) {
    Rig rig(9, 5, FF_DEPTH_32);
    rig.set(P::kZoomRed, 0).set(P::kAmount, 1.0f);
    const Bytes in = pattern(rig.frameBytes(), 6);
    const Bytes out = rig.run(in);
    const Bytes e = rig.effectFrame();
    const uint8_t centreRed = in[at(4, 2, 9, 4) + 2];
    for (size_t i = 0; i < 45; ++i) {
        EXPECT_EQ(e[i * 4 + 2], centreRed) << i;
        EXPECT_EQ(e[i * 4 + 3], in[i * 4 + 3]) << "the pixel's own byte 3";
        EXPECT_EQ(out[i * 4 + 3], in[i * 4 + 3]);
    }
}

TEST_P(MirrorTints1Test, WideFrameWrapsThePhaseBeforeTheClamp) {
    // 3300 x 1, "Zoom Blue" 512, pixel 0 blue 0: d * z leaves int32 and wraps
    // to a positive phase, clamped to +12287 (column 1643), not -12287 (1656).
    Rig rig(3300, 1, FF_DEPTH_24);
    rig.set(P::kZoomBlue, 1.0f).set(P::kAmount, 1.0f);
    Bytes in(rig.frameBytes());
    for (size_t i = 1; i < 3300; ++i) in[i * 3] = uint8_t(i * 5 + 1);
    in[0] = 0;
    rig.run(in);
    EXPECT_EQ(rig.effectFrame()[0], uint8_t(1643 * 5 + 1));
}

TEST_P(MirrorTints1Test, AmountZeroGivesTheInput) {
    Rig rig(9, 5, FF_DEPTH_24);
    rig.set(P::kAmount, 0);
    const Bytes in = pattern(rig.frameBytes(), 7);
    EXPECT_EQ(rig.run(in), in);
}

TEST(MirrorTints1Paths, FramesAndStateAlike) {
    expectPathsAlike<Rig>([](const Rig& rig) { return rig.effectFrame(); });
}

}  // namespace
}  // namespace vyr::test
