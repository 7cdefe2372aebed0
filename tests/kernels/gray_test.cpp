/*
 * Tests the conversion of 3- and 4-byte colour pixels to one gray byte. Each result is checked
 * against `luma`, an integer BT.601 reference, over hand-picked examples, a broad probe set, short
 * row tails and padded row steps. The SSE4.1 row is also compared byte for byte with the generic
 * one. `GrayFixture` restores the CPU feature word after tests that override it, so later tests
 * see the real processor again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gray.h"
#include "platform.h"

namespace vyr {
namespace {

// BT.601 weights in 1/32768, the red weight on byte 0.
int luma(int b0, int b1, int b2) { return (9798 * b0 + 19235 * b1 + 3736 * b2 + 16384) >> 15; }

// Pixels in which each colour byte runs through all 256 values while the other
// two stand on a grid, then random pixels.
std::vector<uint8_t> probePixels(int ch) {
    std::vector<uint8_t> px;
    const auto add = [&](int b0, int b1, int b2) {
        px.insert(px.end(), {uint8_t(b0), uint8_t(b1), uint8_t(b2)});
        // In 4-byte pixels the fourth byte changes with the buffer length, so it is never constant
        // and any leak of it into the result would show.
        if (ch == 4) px.push_back(uint8_t(px.size() * 37));
    };
    // Steps of 15 give 18 grid values (0, 15, …, 255), so this loop adds 256 × 18 × 18 × 3 =
    // 248832 pixels before the random ones.
    for (int v = 0; v < 256; ++v)
        for (int g1 = 0; g1 < 256; g1 += 15)
            for (int g2 = 0; g2 < 256; g2 += 15) {
                add(v, g1, g2);
                add(g1, v, g2);
                add(g1, g2, v);
            }
    std::mt19937 rng(17);
    for (int i = 0; i < 20001; ++i) add(rng() & 255, rng() & 255, rng() & 255);
    return px;
}

class GrayFixture : public ::testing::Test {
protected:
    // Without this, a feature word forced by one test would stay in force for every later test in
    // the process.
    void TearDown() override { restoreCpuFeatures(); }
};

TEST(Gray, Examples) {
    // Worked example: pure red gives (9798 × 255 + 16384) >> 15 = 76. Mid gray 128 stays 128,
    // because the weights sum to 32769, one over 32768, and the shift drops the extra half.
    struct Case { uint8_t b0, b1, b2; uint8_t y; } cases[] = {
        {0, 0, 0, 0}, {255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 29}, {128, 128, 128, 128},
        {10, 200, 30, 124}};
    for (const Case& c : cases) {
        const uint8_t px3[3] = {c.b0, c.b1, c.b2};
        const uint8_t px4[4] = {c.b0, c.b1, c.b2, 99};
        // Starting at 1 rather than 0 makes the all-black case prove that the call actually wrote
        // its result.
        uint8_t y3 = 1, y4 = 1;
        colorToGray3(px3, 3, &y3, 1, 1, 1);
        colorToGray4(px4, 4, &y4, 1, 1, 1);
        EXPECT_EQ(y3, c.y) << int(c.b0) << "," << int(c.b1) << "," << int(c.b2);
        EXPECT_EQ(y4, c.y) << int(c.b0) << "," << int(c.b1) << "," << int(c.b2);
    }
}

TEST(Gray, FollowsTheWeightsAndIgnoresByte3) {
    for (int ch : {3, 4}) {
        const std::vector<uint8_t> px = probePixels(ch);
        const int n = int(px.size() / ch);
        std::vector<uint8_t> y(n);
        (ch == 3 ? colorToGray3 : colorToGray4)(px.data(), n * ch, y.data(), n, n, 1);
        for (int i = 0; i < n; ++i) {
            const uint8_t* p = &px[size_t(i) * ch];
            ASSERT_EQ(y[i], luma(p[0], p[1], p[2])) << ch << " bytes, pixel " << i;
        }
        if (ch == 4) {
            std::vector<uint8_t> other = px, y2(n);
            // Flipping every fourth byte must leave the output identical, which shows byte 3 takes
            // no part in the sum.
            for (int i = 0; i < n; ++i) other[size_t(i) * 4 + 3] ^= 0xA5;
            colorToGray4(other.data(), n * 4, y2.data(), n, n, 1);
            EXPECT_EQ(y2, y);
        }
    }
}

TEST(Gray, Sse41RowEqualsGenericRow) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    for (int ch : {3, 4}) {
        const std::vector<uint8_t> px = probePixels(ch);
        const size_t n = px.size() / ch;
        std::vector<uint8_t> generic(n), sse(n);
        detail::grayRowGeneric(px.data(), generic.data(), n, ch);
        detail::grayRowSse41(px.data(), sse.data(), n, ch);
        ASSERT_EQ(std::memcmp(generic.data(), sse.data(), n), 0) << ch << " bytes";
    }
}

TEST(Gray, RowTailsStayInsideTheRow) {
    // Exactly sized sources (ASan sees any overread) and a guarded destination.
    std::mt19937 rng(19);
    const bool sse41 = hasSse41();
    for (int ch : {3, 4})
        for (size_t pixels = 0; pixels <= 21; ++pixels) {
            std::vector<uint8_t> src(pixels * ch);
            for (auto& b : src) b = uint8_t(rng());
            std::vector<uint8_t> generic(pixels + 8, 0x5A), sse(pixels + 8, 0x5A);
            detail::grayRowGeneric(src.data(), generic.data(), pixels, ch);
            for (size_t i = 0; i < pixels; ++i)
                ASSERT_EQ(generic[i], luma(src[i * ch], src[i * ch + 1], src[i * ch + 2]));
            // The 8 guard bytes past the row must keep 0x5A, so no tail write goes beyond
            // `pixels`.
            for (size_t i = pixels; i < pixels + 8; ++i) ASSERT_EQ(generic[i], 0x5A);
            if (!sse41) continue;
            detail::grayRowSse41(src.data(), sse.data(), pixels, ch);
            ASSERT_EQ(sse, generic) << ch << " bytes, " << pixels << " pixels";
        }
}

TEST(Gray, RowStepsAndEmptyImages) {
    // 5 x 3 pixels, source rows padded by 7 bytes, destination rows by 3.
    const int w = 5, h = 3, dstStep = w + 3;
    for (int ch : {3, 4}) {
        const int srcStep = w * ch + 7;
        std::vector<uint8_t> src(srcStep * h);
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 41 + 7);
        std::vector<uint8_t> dst(dstStep * h, 0x5A);
        const auto convert = ch == 3 ? colorToGray3 : colorToGray4;
        // Both calls have a zero dimension, the first a zero height and the second a zero width,
        // and neither may touch `dst`.
        convert(src.data(), srcStep, dst.data(), dstStep, w, 0);
        convert(src.data(), srcStep, dst.data(), dstStep, 0, h);
        EXPECT_EQ(dst, std::vector<uint8_t>(dstStep * h, 0x5A)) << "an empty image writes nothing";
        convert(src.data(), srcStep, dst.data(), dstStep, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < dstStep; ++x) {
                const uint8_t* p = &src[y * srcStep + x * ch];
                // The padding columns from w up to dstStep must still hold 0x5A after a full
                // conversion.
                EXPECT_EQ(dst[y * dstStep + x], x < w ? luma(p[0], p[1], p[2]) : 0x5A) << y << "," << x;
            }
    }
}

TEST_F(GrayFixture, DispatchFollowsTheFeatureWord) {
    overrideCpuFeatures(kCpuSse | kCpuSse2);
    // With SSE4.1 masked out of the feature word, `grayRow` must pick the generic row; adding it
    // back selects the SSE4.1 row.
    EXPECT_EQ(detail::grayRow(), &detail::grayRowGeneric);
    overrideCpuFeatures(kCpuSse | kCpuSse2 | kCpuSse41);
    EXPECT_EQ(detail::grayRow(), &detail::grayRowSse41);
    restoreCpuFeatures();
    EXPECT_EQ(detail::grayRow(), hasSse41() ? &detail::grayRowSse41 : &detail::grayRowGeneric);
}

}  // namespace
}  // namespace vyr
