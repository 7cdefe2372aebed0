// The growth pass against a literal transcription of it (centre by centre,
// neighbour by neighbour, in 64-bit arithmetic written back as bytes), for
// any number of bands and on both code paths; and the release bound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "effect_rig.h"
#include "growth.h"
#include "parallel.h"
#include "wrap_math.h"

namespace vyr::test {
namespace {

constexpr int32_t kNaN = INT32_MIN;  // what a NaN parameter scales to

// The integer parameters of one frame, as the effect scales them.
struct RawParams {
    int32_t limit, add, decay;
    bool voidOn;
    AlphaMode alpha;
};

struct Images {
    Bytes state, mask, grow, in;
};

// The pass as stated: centres rows 1..H-3 and columns 1..W-3 in order, each
// tested sample spreading or being released, every neighbour's sum held in
// 64 bits, limited to 255 and written back as its low byte.
void referencePass(const VideoFormat& f, const RawParams& p, Images& im) {
    const int w = f.width, h = f.height, ch = f.channels;
    im.grow = im.state;
    if (p.voidOn) std::fill(im.mask.begin(), im.mask.end(), 0);
    if (w < 4 || h < 4) return;
    const int tested = ch == 4 && p.alpha == AlphaMode::AsChannel ? 4 : 3;
    auto at = [&](int x, int y, int c) { return (size_t(y) * size_t(w) + size_t(x)) * size_t(ch) + size_t(c); };
    for (int y = 1; y <= h - 3; ++y) {
        for (int x = 1; x <= w - 3; ++x) {
            for (int c = 0; c < tested; ++c) {
                const int32_t s = im.state[at(x, y, c)];
                uint8_t& m = im.mask[at(x, y, c)];
                if (m == 0) {
                    if (s < p.limit) continue;
                    if (!p.voidOn) m = 1;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) {
                            if (dx == 0 && dy == 0) continue;
                            uint8_t& g = im.grow[at(x + dx, y + dy, c)];
                            g = uint8_t(std::min<int64_t>(int64_t(g) + p.add, 255));
                        }
                } else {
                    const int32_t d = std::min(wrapMul(s, p.decay) >> 14, int32_t(255));
                    if (d <= p.limit) m = 0;
                }
            }
            if (ch == 4 && p.alpha != AlphaMode::AsChannel)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        im.grow[at(x + dx, y + dy, 3)] =
                            p.alpha == AlphaMode::FromInput ? im.in[at(x + dx, y + dy, 3)] : 255;
        }
    }
}

// The same through Growth with `bands` bands. finish scribbles over the state
// row it is given, so that a read of a finished row would show.
void growthPass(const VideoFormat& f, const RawParams& p, int bands, Images& im) {
    const Growth growth(f, bands);
    const SpreadRule rule = makeSpreadRule(p.limit, p.add, p.decay, p.voidOn, p.alpha);
    if (p.voidOn) std::fill(im.mask.begin(), im.mask.end(), 0);
    Bytes state = im.state;
    const GrowthImages images{state.data(), im.mask.data(), im.grow.data(), im.in.data()};
    runPasses(growth.edgesPass(images, rule), growth.rowsPass(images, rule, [&](int64_t y) {
        std::fill_n(state.begin() + y * int64_t(f.rowBytes()), f.rowBytes(), 0xA5);
    }));
}

uint8_t anySample(std::mt19937& rng, int32_t limit) {
    switch (rng() % 4) {
        case 0: return uint8_t(rng());
        case 1: return uint8_t(std::clamp<int64_t>(int64_t(limit) + int64_t(rng() % 5) - 2, 0, 255));
        case 2: return uint8_t(rng() % 100);  // mostly below the limit: rows without any spread
        default: return rng() % 2 ? 0 : 255;
    }
}

RawParams anyParams(std::mt19937& rng) {
    constexpr int32_t kLimits[] = {0, 1, 96, 153, 254, 255, kNaN};
    constexpr int32_t kAdds[] = {0, 1, 12, 128, 255, kNaN};
    constexpr int32_t kDecays[] = {0, 1, 26214, 65535, 65536, kNaN};
    constexpr AlphaMode kModes[] = {AlphaMode::FromInput, AlphaMode::AsChannel, AlphaMode::Opaque};
    return {kLimits[rng() % 7], kAdds[rng() % 6], kDecays[rng() % 6], rng() % 3 == 0, kModes[rng() % 3]};
}

class GrowthPassTest : public BothPathsTest {};
INSTANTIATE_TEST_SUITE_P(Paths, GrowthPassTest, testing::Bool(), pathName);

// Every band count, sizes around the smallest with centres, rows of pixels
// that fill no whole vector, frames large enough for the bands to run on
// several threads, and a mask carried over several frames.
TEST_P(GrowthPassTest, AnyBandsGiveTheBytesOfTheCentreByCentrePass) {
    constexpr VideoFormat kSizes[] = {{4, 4, 3}, {4, 4, 4}, {3, 9, 4}, {9, 3, 3}, {5, 7, 4}, {37, 23, 3},
                                      {37, 23, 4}, {64, 9, 4}, {1, 1, 4}, {17, 40, 3},
                                      {203, 97, 4}, {150, 120, 3}};  // shared among threads
    std::mt19937 rng(5);
    for (const VideoFormat& f : kSizes) {
        for (int round = 0; round < 12; ++round) {
            const RawParams p = anyParams(rng);
            Images ref{Bytes(f.frameBytes()), Bytes(f.frameBytes()), Bytes(f.frameBytes()), Bytes(f.frameBytes())};
            for (uint8_t& b : ref.state) b = anySample(rng, p.limit);
            for (uint8_t& b : ref.mask) b = rng() % 3 == 0;
            for (uint8_t& b : ref.in) b = uint8_t(rng());
            for (int frame = 0; frame < 3; ++frame) {
                const Images before = ref;
                referencePass(f, p, ref);
                for (int bands : {1, 2, 3, 5, f.height}) {
                    Images im = before;
                    growthPass(f, p, bands, im);
                    ASSERT_EQ(im.grow, ref.grow) << f.width << "x" << f.height << "x" << f.channels << " bands "
                                                 << bands << " round " << round << " frame " << frame;
                    ASSERT_EQ(im.mask, ref.mask) << f.width << "x" << f.height << " bands " << bands;
                }
                ref.state = ref.grow;  // the next frame grows on
            }
        }
    }
}

// The release bound from the decay: a latched sample is released when
// min((s * decayFactor) >> 14, 255) <= spreadLimit.
TEST(SpreadRule, ReleaseBoundAndLimits) {
    struct Case {
        int32_t limit, add, decay;
        int spreadFrom, stayAbove, add_;
    };
    const Case cases[] = {
        {153, 12, 26214, 153, 96, 12},   // the defaults: released at 96, latched from 97
        {153, 12, 0, 153, 255, 12},      // "Decrease" 0 releases every latched sample
        {255, 12, 65536, 255, 255, 12},  // d = min(4s, 255) <= 255: every one released
        {153, 12, 65536, 153, 38, 12},   // 4 * 38 = 152, 4 * 39 = 156
        {0, 0, 26214, 0, 0, 0},          // "Limit Val" 0: every free sample spreads
        {kNaN, 12, 26214, 0, -1, 12},    // NaN limit: all spread, none released
        {153, kNaN, 26214, 153, 96, 0},  // NaN add adds nothing
        {153, 12, kNaN, 153, 255, 12},   // NaN decay: the wrapped product is 0 or negative
    };
    for (const Case& c : cases) {
        const SpreadRule r = makeSpreadRule(c.limit, c.add, c.decay, false, AlphaMode::Opaque);
        EXPECT_EQ(r.spreadFrom, c.spreadFrom) << c.limit << " " << c.decay;
        EXPECT_EQ(r.stayAbove, c.stayAbove) << c.limit << " " << c.decay;
        EXPECT_EQ(r.add, c.add_) << c.add;
    }
}

}  // namespace
}  // namespace vyr::test
