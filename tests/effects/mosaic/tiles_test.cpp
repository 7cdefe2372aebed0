// The tile grid in fixed point, the per-tile delay, and the effect's row
// pass against the tiles blended one after another in visiting order.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "cell_stall_probe.h"
#include "effect_rig.h"
#include "tiles.h"

namespace vyr::test {
namespace {

TEST(TileGrid, WorkedExampleAt640x480) {
    const TileGrid g = makeTileGrid(640, 480, 9, 9);
    EXPECT_EQ(g.stepX, (640 << 16) / 9);
    EXPECT_EQ(g.stepY, (480 << 16) / 9);
    EXPECT_EQ(g.tileWidth, 72);
    EXPECT_EQ(g.tileHeight, 54);
    EXPECT_EQ(g.sampleStepX, 2275);
    EXPECT_EQ(g.sampleStepY, 2275);
    const int32_t columns[] = {0, 71, 142, 213, 284, 355, 426, 497, 568};
    const int32_t rows[] = {0, 53, 106, 159, 213, 266, 319, 373, 426};
    for (int32_t t = 0; t < 9; ++t) {
        EXPECT_EQ(g.originX(t), columns[t]) << t;
        EXPECT_EQ(g.originY(t), rows[t]) << t;
    }
}

// Every grid from 2 to 16 tiles over sides around the tile counts: tiles
// cover the frame without a gap, the last ends exactly at the edge, and every
// source pixel lies inside the frame.
TEST(TileGrid, LastTilesEndAtTheEdgesAndSourcesStayInside) {
    for (int32_t side : {1, 2, 3, 5, 8, 15, 16, 17, 31, 100, 639, 640, 1080, 32767}) {
        for (int32_t count = 2; count <= 16; ++count) {
            const TileGrid g = makeTileGrid(side, side, count, count);
            ASSERT_GE(g.tileWidth, 1);
            EXPECT_EQ(g.originX(count - 1) + g.tileWidth, side) << side << " " << count;
            int32_t end = 0;
            for (int32_t t = 0; t < count; ++t) {
                EXPECT_LE(g.originX(t), end) << side << " " << count << " gap before tile " << t;
                end = std::max(end, g.originX(t) + g.tileWidth);
            }
            EXPECT_LT(g.sourceX(g.tileWidth - 1), side);
            EXPECT_LT(g.sourceY(g.tileHeight - 1), side);
        }
    }
    // Narrower than the tile count: tiles one pixel wide, several on a column.
    const TileGrid narrow = makeTileGrid(5, 480, 9, 9);
    EXPECT_EQ(narrow.tileWidth, 1);
    const int32_t columns[] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
    for (int32_t t = 0; t < 9; ++t) EXPECT_EQ(narrow.originX(t), columns[t]) << t;
}

TEST(TileOffset, DefaultDelayGivesReducedOffsetsInSteps) {
    // "Delay" 0.5: every offset is 8 times the sine term; the centre tile has term 32.
    EXPECT_EQ(tileOffset(4, 4, 9, 9, 2048), 256);
    for (int32_t ty = 0; ty < 9; ++ty)
        for (int32_t tx = 0; tx < 9; ++tx) {
            const int32_t reduced = tileOffset(tx, ty, 9, 9, 2048) % 32;
            EXPECT_TRUE(reduced == 0 || reduced == 8 || reduced == 16 || reduced == 24) << tx << "," << ty;
        }
    // The corner of a 9 x 9 grid: d = sqrt(32) * pi / 10, term trunc((sin(d) + 1) * 32) = 63.
    EXPECT_EQ(tileOffset(0, 0, 9, 9, 4096), 63 * 16);
    // "Delay" 0: every offset 0; NaN wraps to 0 or a multiple of 32.
    EXPECT_EQ(tileOffset(0, 0, 9, 9, 0), 0);
    for (int32_t ty = 0; ty < 16; ++ty) EXPECT_EQ(tileOffset(0, ty, 16, 16, INT32_MIN) % 32, 0);
}

TEST(TileOffset, RingEntry) {
    // With the slot advanced past the frame just stored in entry s, offset 31 reads entry s.
    EXPECT_EQ(ringEntryOf(31, 1), 1);
    EXPECT_EQ(ringEntryOf(0, 1), 2);   // the oldest frame
    EXPECT_EQ(ringEntryOf(0, 0), 1);
    EXPECT_EQ(ringEntryOf(1024, 31), 32);
    EXPECT_EQ(ringEntryOf(-8388608, 5), 6);  // NaN "Delay": as offset 0
}

// The effect as stated, serial: store the input, advance, then every tile in
// visiting order, every tile pixel and byte in turn.
struct ReferenceCellStall {
    ReferenceCellStall(int w, int h, int ch) : w(w), h(h), ch(ch), effect(size_t(w) * h * ch) {
        for (Bytes& e : ring) e.assign(effect.size(), 0);
    }
    Bytes run(const Bytes& in, int32_t weight, int32_t countX, int32_t countY, int32_t delay) {
        ring[size_t(slot) + 1] = in;
        slot = (slot + 1) % 32;
        const TileGrid g = makeTileGrid(w, h, countX, countY);
        for (int32_t ty = 0; ty < countY; ++ty)
            for (int32_t tx = 0; tx < countX; ++tx) {
                const Bytes& src = ring[size_t(ringEntryOf(tileOffset(tx, ty, countX, countY, delay), slot))];
                const int32_t ox = g.originX(tx), oy = g.originY(ty);
                for (int32_t r = 0; r < g.tileHeight; ++r)
                    for (int32_t c = 0; c < g.tileWidth; ++c)
                        for (int b = 0; b < ch; ++b) {
                            const int32_t s = src[(size_t(g.sourceY(r)) * w + g.sourceX(c)) * ch + b];
                            uint8_t& e = effect[(size_t(oy + r) * w + ox + c) * ch + b];
                            e = uint8_t(s + (((e - s) * weight) >> 8));
                        }
            }
        return effect;
    }
    int w, h, ch;
    int32_t slot = 0;
    std::array<Bytes, 33> ring;
    Bytes effect;
};

// Sizes with overlapping clamped tiles, large enough to be shared among
// threads, under changing parameters, over more frames than the ring holds.
TEST(CellStallRows, AllThreadsGiveTheBytesOfTheSerialTilePass) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{203, 97}, {100, 170}, {7, 3000}, {3000, 11}};
    std::mt19937 rng(3);
    for (const Size s : sizes) {
        for (int ch : {3, 4}) {
            EffectRig<CellStallProbe> rig(uint32_t(s.w), uint32_t(s.h), ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
            ReferenceCellStall ref(s.w, s.h, ch);
            Bytes frame(size_t(s.w) * s.h * ch);
            for (int f = 0; f < 40; ++f) {
                if (f % 8 == 0) {
                    const float feed = f == 0 ? 0.0f : float(rng() % 1001) / 1000.0f;
                    rig.set(CellStall1::kFeedBlend, feed)
                        .set(CellStall1::kCountX, float(rng() % 1001) / 1000.0f)
                        .set(CellStall1::kCountY, float(rng() % 1001) / 1000.0f)
                        .set(CellStall1::kDelay, float(rng() % 1001) / 1000.0f);
                }
                for (uint8_t& b : frame) b = uint8_t(rng());
                const Bytes out = rig.run(frame);
                const auto scaled = [&](int p, double k) { return int32_t(double(rig.obj.getParameter(p)) * k); };
                const Bytes want = ref.run(frame, scaled(CellStall1::kFeedBlend, 256.0),
                                           scaled(CellStall1::kCountX, 14.0) + 2, scaled(CellStall1::kCountY, 14.0) + 2,
                                           scaled(CellStall1::kDelay, 4096.0));
                ASSERT_EQ(out, want) << s.w << "x" << s.h << "x" << ch << " frame " << f;
                ASSERT_EQ(rig.ringSlot(), ref.slot);
            }
        }
    }
}

}  // namespace
}  // namespace vyr::test
