// The three ring-tile effects through the real frame: their outputs against
// the map they are made with, mixed with the input where the effect says so.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "blend.h"
#include "effect_rig.h"
#include "rings_mosaic1.h"
#include "rings_mosaic2.h"
#include "rings_mosaic3.h"

namespace vyr::test {
namespace {

// The frame the ring tiles map from `in` with these values.
Bytes mapped(const Bytes& in, int w, int h, int ch, const RingTileVariant& variant, const RingTileValues& v) {
    RingTiles tiles(VideoFormat{w, h, ch}, variant);
    tiles.setValues(v);
    Bytes out(in.size());
    tiles.mapRows(in.data(), out.data(), 0, tiles.rows());
    return out;
}

struct Setting {
    std::vector<float> params;
    RingTileValues values;
};

// Random frames at 24 and 32 bits, the rendering compared with `expected`(in, setting, ch).
template <class E, class Expected>
void expectOutputs(const std::vector<Setting>& settings, const Expected& expected) {
    std::mt19937 rng(9);
    for (int ch : {3, 4}) {
        for (auto [w, h] : {std::pair{64, 48}, std::pair{37, 15}, std::pair{40, 16}}) {
            EffectRig<E> rig(uint32_t(w), uint32_t(h), ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
            for (const Setting& s : settings) {
                SCOPED_TRACE(testing::Message() << w << "x" << h << "x" << ch << ", first value " << s.params[0]);
                for (size_t i = 0; i < s.params.size(); ++i) rig.set(int(i), s.params[i]);
                Bytes in(size_t(w) * h * ch);
                for (uint8_t& b : in) b = uint8_t(rng());
                EXPECT_EQ(rig.run(in), expected(in, w, h, ch, s));
            }
        }
    }
}

const float kNan = std::nanf("");

TEST(RingsMosaic, OutputIsTheMapping) {
    constexpr RingTileVariant kVariant2{true, false, 16}, kVariant1{false, false, 0};
    expectOutputs<RingsMosaic2>(
        {{{0.2f, 0.2f, 0.8f}, {0.2f, 0.2f, 0.8f, 0, 0}},
         {{0.9f, 0.0f, 0.3f}, {0.9f, 0.0f, 0.3f, 0, 0}},
         {{kNan, 0.5f, kNan}, {kNan, 0.5f, kNan, 0, 0}}},
        [&](const Bytes& in, int w, int h, int ch, const Setting& s) { return mapped(in, w, h, ch, kVariant2, s.values); });
    expectOutputs<RingsMosaic1>(
        {{{0.2f, 0.5f}, {0.2f, 0.5f, 0.5f, 0, 0}},
         {{1.0f, 0.1f}, {1.0f, 0.1f, 0.1f, 0, 0}},
         {{0.4f, kNan}, {0.4f, kNan, kNan, 0, 0}}},
        [&](const Bytes& in, int w, int h, int ch, const Setting& s) { return mapped(in, w, h, ch, kVariant1, s.values); });
}

// The rows are mixed band by band as they are mapped; the result is the
// whole mapped frame mixed with the input by amount at once.
TEST(RingsMosaic, Mosaic3MixesTheMappingByAmount) {
    constexpr RingTileVariant kVariant3{true, true, 16};
    const RingTileValues defaults{0.2f, 0.2f, 0.8f, 0.2f, 0.8f};
    std::vector<Setting> settings;
    for (float amount : {1.0f, 0.0f, 0.5f, 0.37f, kNan})
        settings.push_back({{0.2f, 0.2f, 0.8f, 0.2f, 0.8f, amount}, defaults});
    settings.push_back({{0.6f, 0.3f, 0.1f, kNan, 0.7f, 1.0f}, {0.6f, 0.3f, 0.1f, kNan, 0.7f}});
    expectOutputs<RingsMosaic3>(settings, [&](const Bytes& in, int w, int h, int ch, const Setting& s) {
        const Bytes effect = mapped(in, w, h, ch, kVariant3, s.values);
        Bytes out(in.size());
        blendByAmount(out.data(), in.data(), effect.data(), w, h, ch, scaleParam(s.params[5], 255.0f), true, compPlus);
        return out;
    });
}

TEST(RingsMosaic, FullAmountShowsTheMappingsColoursAndTheInputsAlpha) {
    constexpr RingTileVariant kVariant3{true, true, 16};
    EffectRig<RingsMosaic3> rig(64, 48, FF_DEPTH_32);
    Bytes in(64 * 48 * 4);
    std::mt19937 rng(4);
    for (uint8_t& b : in) b = uint8_t(rng());
    const Bytes out = rig.run(in);
    const Bytes effect = mapped(in, 64, 48, 4, kVariant3, {0.2f, 0.2f, 0.8f, 0.2f, 0.8f});
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], i % 4 == 3 ? in[i] : effect[i]) << "byte " << i;
}

}  // namespace
}  // namespace vyr::test
