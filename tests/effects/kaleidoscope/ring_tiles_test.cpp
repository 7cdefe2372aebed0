// The ring-tile mapping: its constants, the worked source pixels, and the map
// against the mapping evaluated pixel by pixel with whole-frame tables.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "params.h"
#include "ring_tiles.h"

namespace vyr {
namespace {

constexpr RingTileVariant kMosaic3{true, true, 16}, kMosaic2{true, false, 16}, kMosaic1{false, false, 0};
constexpr RingTileValues kMosaic3Defaults{0.2f, 0.2f, 0.8f, 0.2f, 0.8f};
constexpr RingTileValues kMosaic2Defaults{0.2f, 0.2f, 0.8f, 0.0f, 0.0f};
constexpr RingTileValues kMosaic1Defaults{0.2f, 0.5f, 0.5f, 0.0f, 0.0f};

struct Point {
    int x, y;
};

// A mapped table for one format and one set of values.
struct Mapped {
    Mapped(int w, int h, const RingTileVariant& variant, const RingTileValues& v, int ch = 4)
        : w(w), tiles(VideoFormat{w, h, ch}, variant) {
        tiles.setValues(v);
    }
    Point source(int x, int y) const {
        const uint32_t s = tiles.sourceOf(x, y);
        return {int(s % uint32_t(w)), int(s / uint32_t(w))};
    }
    int w;
    RingTiles tiles;
};

TEST(RingTiles, ConstantsOfTheDefaults) {
    const RingTileConstants c = ringTileConstants(640, 480, kMosaic3Defaults);
    EXPECT_EQ(c.centerX, 320);
    EXPECT_EQ(c.centerY, 240);
    EXPECT_EQ(c.halfDiagonal, 400.0);
    EXPECT_EQ(c.tileScale, 4.0);
    // The single-precision defaults lie slightly above 0.2 and 0.8.
    EXPECT_EQ(c.angleShift1, 3.7699111936704277);
    EXPECT_EQ(c.angleShift2, 5.654866813912331);
    EXPECT_EQ(c.rowShift1, 96);
    EXPECT_EQ(c.rowShift2, 384);
    EXPECT_EQ(c.halfWidth, 320.0);
    EXPECT_EQ(ringTileConstants(641, 480, kMosaic3Defaults).halfWidth, 320.5);
    EXPECT_EQ(ringTileConstants(640, 480, kMosaic1Defaults).angleShift1, 4.71238898038469);
    // Parameter ends: tileScale 1 to 16, shifts pi to 2 pi, row shifts 0 to H.
    const RingTileConstants lo = ringTileConstants(640, 480, {0, 0, 0, 0, 0});
    const RingTileConstants hi = ringTileConstants(640, 480, {1, 1, 1, 1, 1});
    EXPECT_EQ(lo.tileScale, 1.0);
    EXPECT_EQ(hi.tileScale, 16.0);
    EXPECT_EQ(lo.angleShift1, 3.141592653589793);
    EXPECT_EQ(hi.angleShift2, 2 * 3.141592653589793);
    EXPECT_EQ(lo.rowShift1, 0);
    EXPECT_EQ(hi.rowShift2, 480);
}

TEST(RingTiles, HalfDiagonalOfAWideFrameDoesNotWrap) {
    // 50000^2 exceeds int32: summed in 32 bits the square root would be NaN.
    EXPECT_EQ(ringTileConstants(100000, 1, kMosaic2Defaults).halfDiagonal, 50000.0);
    EXPECT_EQ(ringTileConstants(1, 1, kMosaic2Defaults).halfDiagonal, 0.0);
}

TEST(RingTiles, WorkedSourcePixels) {
    struct Case {
        const char* name;
        RingTileVariant variant;
        RingTileValues values;
        Point pixel, source;
    } cases[] = {
        {"3 centre", kMosaic3, kMosaic3Defaults, {320, 240}, {256, 384}},
        {"3 corner", kMosaic3, kMosaic3Defaults, {0, 0}, {30, 384}},
        {"3 far corner", kMosaic3, kMosaic3Defaults, {639, 479}, {228, 377}},
        {"2 centre", kMosaic2, kMosaic2Defaults, {320, 240}, {256, 0}},
        {"2 corner, row value 1920", kMosaic2, kMosaic2Defaults, {0, 0}, {30, 0}},
        {"2 far corner, odd ring", kMosaic2, kMosaic2Defaults, {639, 479}, {228, 473}},
        // Column value 1919.9999999999998: the order of the steps keeps it below 1920.
        {"1 centre", kMosaic1, kMosaic1Defaults, {320, 240}, {639, 0}},
        {"1 corner", kMosaic1, kMosaic1Defaults, {0, 0}, {414, 0}},
        {"1 inside", kMosaic1, kMosaic1Defaults, {100, 50}, {37, 435}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point s = Mapped(640, 480, c.variant, c.values).source(c.pixel.x, c.pixel.y);
        EXPECT_EQ(s.x, c.source.x);
        EXPECT_EQ(s.y, c.source.y);
    }
}

TEST(RingTiles, NoTilesPutTheCornerInRingOne) {
    // tileScale 1: only d = halfDiagonal = 400 (the corner) reaches ring 1 and
    // takes angleShift2 (2 pi): column value 41383.67, column 423; ring 0's
    // shift (pi) would give 103. The row value 480 wraps to row 0.
    const Mapped m(640, 480, kMosaic2, {0.0f, 0.0f, 1.0f, 0, 0});
    EXPECT_EQ(m.source(0, 0).x, 423);
    EXPECT_EQ(m.source(0, 0).y, 0);
    // Its neighbour at d = 399.2 stays in ring 0: column value 40982.2, column 22.
    EXPECT_EQ(m.source(1, 0).x, 22);
}

TEST(RingTiles, OnePixelIsItsOwnSource) {
    for (const RingTileVariant& v : {kMosaic3, kMosaic2, kMosaic1}) {
        const Mapped m(1, 1, v, kMosaic3Defaults);
        EXPECT_EQ(m.tiles.sourceOf(0, 0), 0u);
    }
}

TEST(RingTiles, WrapKeepsEveryIntInside) {
    struct Case {
        int32_t x, n, wrapped;
    } cases[] = {{0, 640, 0},           {639, 640, 639},         {640, 640, 0},       {1920, 480, 0},
                 {-1, 640, 639},        {-640, 640, 0},          {INT32_MIN, 640, 512}, {INT32_MAX, 640, 127},
                 {INT32_MIN, 1, 0},     {INT32_MIN, INT32_MAX, INT32_MAX - 1}};
    for (const Case& c : cases) EXPECT_EQ(wrapIndex(c.x, c.n), c.wrapped) << c.x << " mod " << c.n;
}

// The mapping of one pixel step by step, with whole W x H tables read at
// dy * W + dx, the constants formed here and the wrap by 64-bit remainders.
class DirectMapping {
public:
    DirectMapping(int w, int h) : fW(w), fH(h), fDistance(size_t(w) * size_t(h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) fDistance[size_t(y) * w + x] = std::sqrt(double(x) * x + double(y) * y);
    }

    uint32_t source(const RingTileVariant& variant, const RingTileValues& v, int u, int t) const {
        const double pi = 3.141592653589793;
        const int32_t cx = fW / 2, cy = fH / 2;
        const double halfDiagonal = std::sqrt(double(int64_t(cx) * cx + int64_t(cy) * cy));
        if (halfDiagonal == 0) return uint32_t(t) * uint32_t(fW) + uint32_t(u);
        const float tiles15 = 15.0f * v.tiles;
        const double tileScale = double(tiles15) + 1.0;
        const size_t at = size_t(std::abs(t - cy)) * size_t(fW) + size_t(std::abs(u - cx));
        const double d = fDistance[at], a = fDistance[at];
        double angle = a + (double(v.angleOffset1) * pi + pi);
        if (variant.twoAngleShifts) {
            const int64_t ring = int64_t(truncateToInt32(d)) * truncateToInt32(tileScale);
            if (int32_t(uint32_t(ring)) / truncateToInt32(halfDiagonal) % 2 != 0)
                angle = a + (double(v.angleOffset2) * pi + pi);
        }
        const double columnValue = ((0.5 * double(fW) * angle) / pi) * tileScale;
        const double rowValue = ((d * double(fH)) / halfDiagonal) * tileScale;
        int64_t column = truncateToInt32(columnValue), row = truncateToInt32(rowValue);
        if (variant.sectorRowShifts) {
            const bool odd = truncateToInt32((angle * tileScale) / pi) % 2 != 0;
            const float shift = odd ? v.offsetY1 : v.offsetY2;
            row = int32_t(uint32_t(row) + uint32_t(scaleParam(shift, float(fH))));
        }
        column = (column % fW + fW) % fW;
        row = (row % fH + fH) % fH;
        return uint32_t(row) * uint32_t(fW) + uint32_t(column);
    }

private:
    int fW, fH;
    std::vector<double> fDistance;
};

// Every pixel's map entry, and the bytes the gather copies, against the
// direct mapping: odd and even sides, the fork limit's 15 and 16 rows, a
// frame so wide that its column values leave int32, parameter ends and NaN.
TEST(RingTiles, MapMatchesTheDirectMappingAtEveryPixel) {
    const Point sizes[] = {{320, 240}, {161, 121}, {33, 15}, {33, 16}, {1, 1}, {2, 1}, {1, 7}, {100000, 2}};
    const float nan = std::nanf("");
    const RingTileValues valueSets[] = {
        kMosaic3Defaults, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {0.73f, 0.11f, 0.97f, 0.5f, 0.33f},
        {nan, 0.2f, 0.8f, 0.2f, 0.8f}, {0.2f, nan, nan, 0.2f, 0.8f}, {0.2f, 0.2f, 0.8f, nan, nan},
    };
    std::mt19937 rng(5);
    for (const Point& size : sizes) {
        const DirectMapping direct(size.x, size.y);
        const size_t n = size_t(size.x) * size_t(size.y);
        for (const RingTileVariant& variant : {kMosaic3, kMosaic2, kMosaic1}) {
            for (const RingTileValues& v : valueSets) {
                std::vector<uint32_t> expected(n);
                for (int y = 0; y < size.y; ++y)
                    for (int x = 0; x < size.x; ++x) expected[size_t(y) * size.x + x] = direct.source(variant, v, x, y);
                for (int ch : {3, 4}) {
                    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << "x" << ch << " values " << v.tiles
                                                    << " " << v.angleOffset1 << " " << v.offsetY1);
                    const VideoFormat f{size.x, size.y, ch};
                    std::vector<uint8_t> in(f.frameBytes()), out(f.frameBytes()), want(f.frameBytes());
                    for (uint8_t& b : in) b = uint8_t(rng());
                    for (size_t i = 0; i < n; ++i) std::copy_n(&in[expected[i] * ch], ch, &want[i * ch]);
                    RingTiles tiles(f, variant);
                    tiles.setValues(v);
                    runPasses(tiles.mapPass(in.data(), out.data()));
                    ASSERT_EQ(out, want);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(tiles.sourceOf(int(i % size.x), int(i / size.x)), expected[i]) << "pixel " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace vyr
