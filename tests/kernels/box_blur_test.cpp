#include "box_blur.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform.h"

namespace vyr {
namespace {

using Plane = std::vector<uint8_t>;

// Deterministic bytes; `mask` gives only 0 and 255, as a key mask has.
Plane noise(size_t n, uint32_t seed, bool mask = false) {
    Plane p(n);
    for (auto& b : p) {
        seed = seed * 1664525u + 1013904223u;
        b = mask ? ((seed >> 28) < 5 ? 255 : 0) : uint8_t(seed >> 24);
    }
    return p;
}

// Rows, then columns, by the plain line step.
Plane lineStepRows(const Plane& src, int w, int h, int r) {
    Plane d(src.size());
    for (int y = 0; y < h; ++y) boxBlurLine(src.data() + size_t(y) * w, d.data() + size_t(y) * w, w, 1, r);
    return d;
}
Plane lineStepColumns(const Plane& src, int w, int h, int r) {
    Plane d(src.size());
    for (int x = 0; x < w; ++x) boxBlurLine(src.data() + x, d.data() + x, h, w, r);
    return d;
}

// The blur's own passes; the column pass cut into bands at `cuts` (unit indices).
Plane rows(const BoxBlur& blur, const Plane& src, int h, int r) {
    Plane d(src.size(), 0xAB);
    blur.blurRows(src.data(), d.data(), 0, h, r);
    return d;
}
Plane columns(const BoxBlur& blur, const Plane& src, int r, std::vector<int64_t> cuts = {}) {
    Plane d(src.size(), 0xAB);
    auto p = blur.columnPass(src.data(), d.data(), r);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(p.count);
    for (size_t i = 0; i + 1 < cuts.size(); ++i) p.body(std::min(cuts[i], p.count), std::min(cuts[i + 1], p.count));
    return d;
}

TEST(BoxBlurScale, DividesByTheWindow) {
    EXPECT_EQ(boxBlurScale(0), 65535);
    EXPECT_EQ(boxBlurScale(2), 13107);
    EXPECT_EQ(boxBlurScale(38), 851);
    EXPECT_EQ(boxBlurScale(288), 113);
    EXPECT_EQ(boxBlurScale(-5), 65535);  // a negative radius is 0
    EXPECT_EQ(boxBlurScale(INT32_MAX), boxBlurScale(kMaxBoxBlurRadius));
}

TEST(BoxBlurLine, SingleObjectSampleWithRadiusTwoGivesFifty) {
    Plane s(11, 0), d(11);
    s[5] = 255;
    boxBlurLine(s.data(), d.data(), 11, 1, 2);
    EXPECT_EQ(d, (Plane{0, 0, 0, 50, 50, 50, 50, 50, 0, 0, 0}));
}

TEST(BoxBlurLine, SampleAtTheStartReachesTheFirstRPositions) {
    Plane s(8, 0), d(8);
    s[0] = 255;
    boxBlurLine(s.data(), d.data(), 8, 1, 2);
    EXPECT_EQ(d, (Plane{50, 50, 50, 0, 0, 0, 0, 0}));
}

TEST(BoxBlurLine, RadiusZeroTakesOneOffEveryByte) {
    Plane s{0, 1, 2, 100, 255}, d(5);
    boxBlurLine(s.data(), d.data(), 5, 1, 0);
    EXPECT_EQ(d, (Plane{0, 0, 1, 99, 254}));
}

// A window full of 255 never gives 255.
TEST(BoxBlurLine, FullWindowValue) {
    const struct {
        int r;
        uint8_t full;
    } cases[] = {{0, 254}, {1, 254}, {38, 254}, {141, 254}, {142, 253}, {256, 253}, {287, 252}, {288, 253}};
    for (const auto& c : cases) {
        const int n = 2 * c.r + 1;
        Plane s(size_t(n), 255), d(s.size());
        boxBlurLine(s.data(), d.data(), n, 1, c.r);
        EXPECT_EQ(d[size_t(c.r)], c.full) << "r " << c.r;
        EXPECT_EQ(d[size_t(c.r)], uint8_t((n * 255 * boxBlurScale(c.r)) >> 16)) << "r " << c.r;
    }
}

// Every position of a line no longer than r + 1 sees the whole line.
TEST(BoxBlurLine, ShortLineGetsOneValue) {
    for (int r : {1, 2, 141, 288}) {
        for (int n : {1, 2, r, r + 1}) {
            const Plane s = noise(size_t(n), uint32_t(r * 1000 + n));
            Plane d(s.size());
            boxBlurLine(s.data(), d.data(), n, 1, r);
            int32_t total = 0;
            for (uint8_t b : s) total += b;
            const uint8_t expected = uint8_t(std::min((total * boxBlurScale(r)) >> 16, 255));
            for (int x = 0; x < n; ++x) ASSERT_EQ(d[size_t(x)], expected) << "r " << r << " n " << n << " x " << x;
        }
    }
}

TEST(BoxBlur, AllObjectsWithRadiusZeroGive254Then253) {
    const int w = 37, h = 5;
    BoxBlur blur(w, h);
    const Plane mask(size_t(w) * h, 255);
    const Plane h1 = rows(blur, mask, h, 0);
    EXPECT_EQ(h1, Plane(mask.size(), 254));
    EXPECT_EQ(columns(blur, h1, 0), Plane(mask.size(), 253));
}

TEST(BoxBlur, SingleObjectPixelSpreadsFiftyAlongItsRow) {
    const int w = 9, h = 3;
    BoxBlur blur(w, h);
    Plane mask(size_t(w) * h, 0);
    mask[size_t(w) + 4] = 255;
    const Plane h1 = rows(blur, mask, h, 2);
    Plane expected(mask.size(), 0);
    for (int x = 2; x <= 6; ++x) expected[size_t(w) + size_t(x)] = 50;
    EXPECT_EQ(h1, expected);
}

// Geometry of the checks below: wide and narrow, tall and flat, widths that
// leave a tail after the sixteen-column vectors and the 64-column units, and
// lines shorter than r + 1.
struct Shape {
    int w, h;
};
constexpr Shape kShapes[] = {{1, 1}, {1, 40}, {40, 1}, {3, 2}, {17, 3}, {70, 9}, {131, 143}, {200, 290}, {300, 600}};
constexpr int kRadii[] = {0, 1, 2, 141, 142, 288};

class BoxBlurPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            if (!hasSse41()) GTEST_SKIP() << "no SSE4.1";
        } else {
            overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
        }
    }
    void TearDown() override { restoreCpuFeatures(); }
};

// Rows in any bands and columns walked many at a time, in any bands of whole
// units, give the bytes of the line step on every line.
TEST_P(BoxBlurPaths, PassesGiveTheLineStepBytes) {
    for (const Shape& s : kShapes) {
        BoxBlur blur(s.w, s.h);
        for (bool mask : {false, true}) {
            const Plane src = noise(size_t(s.w) * s.h, uint32_t(s.w * 7919 + s.h), mask);
            for (int r : kRadii) {
                SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " r " << r << (mask ? " mask" : ""));
                Plane byRows(src.size(), 0xAB);
                blur.blurRows(src.data(), byRows.data(), 0, s.h / 2, r);
                blur.blurRows(src.data(), byRows.data(), s.h / 2, s.h, r);
                ASSERT_EQ(byRows, lineStepRows(src, s.w, s.h, r));
                const Plane expected = lineStepColumns(byRows, s.w, s.h, r);
                ASSERT_EQ(columns(blur, byRows, r), expected);
                ASSERT_EQ(columns(blur, byRows, r, {1}), expected);
                ASSERT_EQ(columns(blur, byRows, r, {1, 2, 4}), expected);
            }
        }
    }
}

// A whole plane through the parallel pass, and radii beyond the plug-ins' own.
TEST_P(BoxBlurPaths, ParallelPassAndOutsideRadii) {
    const int w = 1000, h = 300;
    BoxBlur blur(w, h);
    const Plane src = noise(size_t(w) * h, 5, true);
    for (int r : {-7, 0, 38, 288, 5000, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(r);
        const Plane h1 = rows(blur, src, h, r);
        ASSERT_EQ(h1, lineStepRows(src, w, h, r));
        Plane d(src.size(), 0xAB);
        runPasses(blur.columnPass(h1.data(), d.data(), r));
        ASSERT_EQ(d, lineStepColumns(h1, w, h, r));
    }
    const Plane h0 = rows(blur, src, h, 0);
    EXPECT_EQ(rows(blur, src, h, -1), h0);
    EXPECT_EQ(rows(blur, src, h, INT32_MIN), h0);
}

// Two walks side by side over the same unit of columns, each with its own
// plane and radius, give the line step's bytes; a plane without pixels is
// served without a column.
TEST_P(BoxBlurPaths, TwoWalksSideBySide) {
    const int w = 150, h = 160;
    BoxBlur blur(w, h);
    const Plane a = noise(size_t(w) * h, 3), b = noise(size_t(w) * h, 4, true);
    Plane da(a.size(), 0xAB), db(b.size(), 0xAB);
    for (int64_t u = 0; u < blur.columnUnits(); ++u) {
        BoxBlur::ColumnWalk first(blur, a.data(), da.data(), blur.unitStart(u), blur.unitStart(u + 1), 2);
        BoxBlur::ColumnWalk second(blur, b.data(), db.data(), blur.unitStart(u), blur.unitStart(u + 1), 141);
        for (int y = 0; y < h; ++y) {
            first.nextRow();
            second.nextRow();
        }
    }
    EXPECT_EQ(da, lineStepColumns(a, w, h, 2));
    EXPECT_EQ(db, lineStepColumns(b, w, h, 141));
    EXPECT_EQ(BoxBlur(INT32_MAX, 0).columnUnits(), 0);
}

INSTANTIATE_TEST_SUITE_P(Path, BoxBlurPaths, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Sse41" : "Generic"; });

}  // namespace
}  // namespace vyr
