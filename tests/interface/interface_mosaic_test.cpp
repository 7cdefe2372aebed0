// VyrCellStall1 through its built library and plugMain only. Every input
// pixel carries its own position and its frame number, so that each output
// pixel tells which source pixel of which frame a tile shows.
#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

#include "descriptor_check.h"
#include "hosted_instance.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

enum Param : uint32_t { kFeedBlend, kCountX, kCountY, kDelay };

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A 32-bit frame whose pixel (x, y) is B = x low, G = x high | y high << 4,
// R = y low, A = the frame number t.
Bytes coded(int w, int h, int t) {
    Bytes f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.insert(f.end(), {uint8_t(x), uint8_t((x >> 8) | ((y >> 8) << 4)), uint8_t(y), uint8_t(t)});
    return f;
}

struct Source {
    int x, y, t;
};

Source sourceAt(const Bytes& out, int w, int x, int y) {
    const uint8_t* p = &out[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0] | (p[1] & 15) << 8, p[2] | (p[1] >> 4) << 8, p[3]};
}

class CellStall : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.ok()) << dlerror(); }

    // Runs coded frames 1 to `frames` and answers the last output.
    Bytes runCoded(HostedInstance& cells, int w, int h, int frames) const {
        Bytes out;
        for (int t = 1; t <= frames; ++t) out = cells.run(coded(w, h, t));
        return out;
    }

    LoadedPlugin plugin{"VyrCellStall1"};
};

TEST_F(CellStall, DescriptorAnswersNoParameterType) {
    expectDescriptor(plugin, {"VyrCellStall1", "zw1d", 912,
                              "Input is tiled with delay from center to edges (NB: needs buffer)",
                              {{"Feed Blend", 0.0f}, {"Count X", 0.5f}, {"Count Y", 0.5f}, {"Delay", 0.5f}},
                              FF_FAIL});
}

// 640 x 480 with the defaults: 9 x 9 tiles of 72 x 54 pixels sampled every
// 2275 / 256 source pixels, the last tiles ending at the edges, later tiles
// over earlier ones; each tile 31 - its reduced offset (0, 8, 16 or 24)
// frames behind, the centre tile the oldest.
TEST_F(CellStall, Grid640x480) {
    HostedInstance cells(plugin, 640, 480, FF_DEPTH_32);
    ASSERT_TRUE(cells.ok());
    const Bytes out = runCoded(cells, 640, 480, 32);
    std::vector<int> columns, rows;
    for (int x = 0; x < 640; ++x)
        if (sourceAt(out, 640, x, 0).x == 0) columns.push_back(x);
    for (int y = 0; y < 480; ++y)
        if (sourceAt(out, 640, 0, y).y == 0) rows.push_back(y);
    EXPECT_EQ(columns, (std::vector<int>{0, 71, 142, 213, 284, 355, 426, 497, 568}));
    EXPECT_EQ(rows, (std::vector<int>{0, 53, 106, 159, 213, 266, 319, 373, 426}));
    EXPECT_EQ(sourceAt(out, 640, 70, 0).x, 70 * 2275 >> 8);  // tile 0's column 70
    EXPECT_EQ(sourceAt(out, 640, 639, 479).x, 71 * 2275 >> 8);
    EXPECT_EQ(sourceAt(out, 640, 639, 479).y, 53 * 2275 >> 8);
    // Frame shown by tile (tx, ty), out of frames 1 to 32: 1 + the reduced offset.
    struct Tile {
        int tx, ty, frame;
    };
    for (const Tile tile : {Tile{4, 4, 1}, Tile{3, 4, 9}, Tile{2, 4, 17}, Tile{1, 4, 9}, Tile{0, 4, 17},
                            Tile{0, 0, 25}, Tile{8, 8, 25}, Tile{4, 0, 17}, Tile{5, 4, 9}}) {
        const int x = std::vector<int>{0, 71, 142, 213, 284, 355, 426, 497, 568}[size_t(tile.tx)] + 1;
        const int y = std::vector<int>{0, 53, 106, 159, 213, 266, 319, 373, 426}[size_t(tile.ty)] + 1;
        EXPECT_EQ(sourceAt(out, 640, x, y).t, tile.frame) << tile.tx << "," << tile.ty;
    }
}

// "Delay" 0: every tile shows the oldest frame of the ring, 31 frames
// behind; the ring's unwritten entries are zero frames. "Delay" NaN delays as 0.
TEST_F(CellStall, DelayZeroShowsTheOldestFrame) {
    for (float delay : {0.0f, kNaN}) {
        SCOPED_TRACE(delay);
        HostedInstance cells(plugin, 40, 30, FF_DEPTH_32);
        cells.set(kDelay, delay);
        for (int t = 1; t <= 31; ++t) EXPECT_EQ(cells.run(coded(40, 30, t)), Bytes(40 * 30 * 4, 0)) << t;
        for (int t = 32; t <= 34; ++t) {
            const Bytes out = cells.run(coded(40, 30, t));
            std::set<int> frames;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) frames.insert(sourceAt(out, 40, x, y).t);
            EXPECT_EQ(frames, std::set<int>{t - 31});
        }
    }
}

// The feed blend: e = s + (((e - s) * weight) >> 8), the shift rounding
// toward minus infinity, on 2 x 2 tiles that do not overlap. "Feed Blend"
// 1.0 never changes the tile image.
TEST_F(CellStall, FeedBlend) {
    struct Case {
        float feed;
        std::vector<int> shown;  // frames 32, 33 and 34
    };
    for (const Case& c : {Case{0.5f, {100, 150, 175}}, Case{0.0f, {201, 201, 201}}, Case{kNaN, {201, 201, 201}},
                          Case{1.0f, {0, 0, 0}}}) {
        SCOPED_TRACE(c.feed);
        HostedInstance cells(plugin, 20, 10, FF_DEPTH_24);
        cells.set(kDelay, 0.0f).set(kFeedBlend, c.feed).set(kCountX, 0.0f).set(kCountY, 0.0f);
        const Bytes grey(20 * 10 * 3, 201);
        for (int t = 1; t <= 31; ++t) cells.run(grey);
        for (int want : c.shown) EXPECT_EQ(cells.run(grey), Bytes(grey.size(), uint8_t(want)));
    }
}

// Where clamped tiles overlap (20 x 10 in 9 x 9 tiles of 3 x 2 pixels), a
// pixel is blended once for every tile that covers it: columns 2, 4, 6, 8,
// 13, 15 and 17 and rows 1 to 8 twice.
TEST_F(CellStall, OverlappingTilesBlendInTurn) {
    HostedInstance cells(plugin, 20, 10, FF_DEPTH_24);
    cells.set(kDelay, 0.0f).set(kFeedBlend, 0.5f);
    const Bytes grey(20 * 10 * 3, 201);
    for (int t = 1; t <= 31; ++t) cells.run(grey);
    const Bytes out = cells.run(grey);
    const std::set<int> twiceX{2, 4, 6, 8, 13, 15, 17};
    const uint8_t afterBlends[] = {0, 100, 150, 175, 188};  // from 0 toward 201, halving the distance
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const int blends = (twiceX.count(x) ? 2 : 1) * (y >= 1 && y <= 8 ? 2 : 1);
            EXPECT_EQ(out[size_t(y * 20 + x) * 3], afterBlends[blends]) << x << "," << y;
        }
}

// Narrower than the tile count: tiles one pixel wide, each showing source
// column 0. A NaN count gives 2 tiles.
TEST_F(CellStall, TileCounts) {
    HostedInstance narrow(plugin, 5, 40, FF_DEPTH_32);
    narrow.set(kDelay, 0.0f);
    Bytes out = runCoded(narrow, 5, 40, 32);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(sourceAt(out, 5, x, 7).x, 0) << x;

    struct Case {
        float count;
        std::vector<int> columns;
    };
    for (const Case& c : {Case{0.0f, {0, 32}}, Case{kNaN, {0, 32}}, Case{1.0f, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36,
                                                                               40, 44, 48, 52, 56, 60}}}) {
        SCOPED_TRACE(c.count);
        HostedInstance cells(plugin, 64, 8, FF_DEPTH_32);
        cells.set(kDelay, 0.0f).set(kCountX, c.count);
        out = runCoded(cells, 64, 8, 32);
        std::vector<int> columns;
        for (int x = 0; x < 64; ++x)
            if (sourceAt(out, 64, x, 0).x == 0) columns.push_back(x);
        EXPECT_EQ(columns, c.columns);
    }
}

// Formats outside the tile arithmetic are refused; the largest sides are served.
TEST_F(CellStall, Formats) {
    struct Size {
        uint32_t w, h;
    };
    for (const Size s : {Size{0, 5}, Size{5, 0}, Size{32768, 1}, Size{1, 32768}, Size{4097, 2048}})
        EXPECT_EQ(plugin.instantiate(s.w, s.h, FF_DEPTH_24), nullptr) << s.w << "x" << s.h;
    for (const Size s : {Size{32767, 1}, Size{1, 32767}}) {
        HostedInstance cells(plugin, s.w, s.h, FF_DEPTH_24);
        ASSERT_TRUE(cells.ok()) << s.w << "x" << s.h;
        cells.set(kDelay, 0.0f);
        EXPECT_EQ(cells.run(Bytes(size_t(s.w) * s.h * 3, 9)), Bytes(size_t(s.w) * s.h * 3, 0));
    }
}

}  // namespace
}  // namespace vyr::test
