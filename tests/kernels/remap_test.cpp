#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "remap.h"

namespace vyr {
namespace {

struct Case {
    int w, h, cx, cy;
};

// Random sources in the table, gathered by distance rows in bands of every
// size, against each pixel copied from sourceOf: centres in the middle, at
// the edges and off the middle, on odd and even sides, at 3 and 4 bytes.
TEST(MirroredRemap, GatherCopiesEveryPixelFromItsSource) {
    const Case cases[] = {{1, 1, 0, 0},   {2, 1, 1, 0},   {1, 2, 0, 1},   {7, 5, 3, 2},  {8, 6, 4, 3},
                          {40, 9, 20, 4}, {41, 9, 20, 4}, {33, 17, 0, 0}, {33, 17, 32, 16}, {33, 17, 5, 11}};
    std::mt19937 rng(21);
    for (const Case& c : cases) {
        for (int ch : {3, 4}) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << ch << " about (" << c.cx << ", " << c.cy
                                            << ")");
            const VideoFormat f{c.w, c.h, ch};
            MirroredRemap remap(f, c.cx, c.cy);
            const uint32_t pixels = uint32_t(f.pixels());
            remap.fill(0, remap.rows(), [&](int, int) { return uint32_t(rng() % pixels); });
            std::vector<uint8_t> in(f.frameBytes()), want(f.frameBytes());
            for (uint8_t& b : in) b = uint8_t(rng());
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    std::copy_n(&in[size_t(remap.sourceOf(x, y)) * ch], ch, &want[(size_t(y) * c.w + x) * ch]);
            for (int64_t band = 1; band <= remap.rows(); ++band) {
                std::vector<uint8_t> out(f.frameBytes(), 0xEE);
                std::vector<int> written(size_t(c.h), 0);
                for (int64_t dy = 0; dy < remap.rows(); dy += band) {
                    const int64_t end = std::min<int64_t>(remap.rows(), dy + band);
                    remap.gatherRows(in.data(), out.data(), dy, end);
                    for (const RowSpan s : {remap.rowsBelow(dy, end), remap.rowsAbove(dy, end)})
                        for (int64_t y = s.begin; y < s.end; ++y) ++written[size_t(y)];
                }
                EXPECT_EQ(out, want) << "bands of " << band;
                EXPECT_EQ(written, std::vector<int>(size_t(c.h), 1)) << "bands of " << band;
            }
        }
    }
}

}  // namespace
}  // namespace vyr
