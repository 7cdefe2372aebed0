/*
 * Checks the parameter helpers. clampParams pulls slot values into [0, 1] over a given count and
 * leaves their display text alone. scaleParam and scaleParamDouble truncate a product toward zero,
 * in single or double precision, and give INT32_MIN for NaN, infinities and products outside the
 * int32 range. formatParamDisplay fills a 16-byte field with "%f" text, a NUL and spaces, and
 * switches to "%e" when the "%f" text would not fit. The display tests put guard bytes right
 * behind the field, so any write past 16 bytes shows.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "params.h"

namespace vyr {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(Params, ClampKeepsEverySlotInRange) {
    struct Case { float in, out; } cases[] = {
        {1.5f, 1.0f}, {-0.25f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {kInf, 1.0f}, {-kInf, 0.0f},
        {3e9f, 1.0f}, {1.0000001f, 1.0f}, {-0.0f, -0.0f}};
    // One slot more than there are cases: the extra last slot holds NaN.
    constexpr uint32_t n = std::size(cases) + 1;
    ParamSlot slots[n];
    for (uint32_t i = 0; i < n; ++i) {
        slots[i].value = i < std::size(cases) ? cases[i].in : kNan;
        // The display bytes are filled with 'x' so that the final loop can prove clamping never
        // writes them.
        std::memset(slots[i].displayValue, 'x', sizeof slots[i].displayValue);
    }
    clampParams(slots, n);
    for (uint32_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(slots[i].value, cases[i].out) << cases[i].in;
    EXPECT_TRUE(std::isnan(slots[n - 1].value)) << "NaN fails both comparisons and stays";
    for (const ParamSlot& s : slots) EXPECT_EQ(std::string(s.displayValue, 16), std::string(16, 'x'));
}

TEST(Params, ClampWritesOnlyTheGivenCount) {
    // Both slots are out of range, so an unchanged second slot shows that the count, not the
    // array, bounds the loop.
    ParamSlot slots[2] = {{2.0f, {}}, {2.0f, {}}};
    clampParams(slots, 1);
    EXPECT_EQ(slots[0].value, 1.0f);
    EXPECT_EQ(slots[1].value, 2.0f);
    // A count of zero must touch nothing and must not fault.
    clampParams(slots, 0);
}

TEST(Params, ScaleTruncatesTheSinglePrecisionProduct) {
    // Worked case: 0.05f x 64 is about 3.2 and truncates to 3. Worked case: -0.5 x 3 is -1.5 and
    // truncates toward zero to -1, not down to -2. 2147483520 is exact in float and fits in int32,
    // while 2147483648 does not fit and gives INT32_MIN.
    struct Case { float v, k; int32_t expected; } cases[] = {
        {1.0f, 255.0f, 255}, {0.5f, 2.0f, 1}, {0.99f, 2.0f, 1}, {0.0f, 255.0f, 0}, {0.0f, 1e6f, 0},
        {0.05f, 64.0f, 3}, {0.7f, 100.0f, 70},  // 69.99999881 rounds to 70.0f before truncation
        {-0.5f, 3.0f, -1}, {1.0f, 2147483520.0f, 2147483520}, {1.0f, 2147483648.0f, INT32_MIN},
        {kNan, 255.0f, INT32_MIN}, {1.0f, 3e9f, INT32_MIN}, {1.0f, -3e9f, INT32_MIN}, {kInf, 1.0f, INT32_MIN},
        {0.0f, kInf, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(scaleParam(c.v, c.k), c.expected) << c.v << " x " << c.k;
}

TEST(Params, ScaleDoubleTruncatesTheDoubleProduct) {
    // The same 0.7f as in the float test gives 69 here: the double product 69.99999881 is not
    // rounded to 70 before truncation. -2147483648.9 truncates to INT32_MIN itself.
    struct Case { double v, k; int32_t expected; } cases[] = {
        {1.0, 255.0, 255}, {double(0.7f), 100.0, 69}, {0.5, 2.0, 1}, {-0.5, 3.0, -1},
        {1.0, 2147483647.9, 2147483647}, {1.0, 2147483648.0, INT32_MIN}, {1.0, -2147483648.9, INT32_MIN},
        {std::nan(""), 1.0, INT32_MIN}, {1.0, 3e9, INT32_MIN}};
    for (const Case& c : cases) EXPECT_EQ(scaleParamDouble(c.v, c.k), c.expected) << c.v << " x " << c.k;
}

// The display field with guard bytes behind it.
struct GuardedField {
    // Both members are char arrays, so the guard follows the field directly with no padding
    // between them.
    char field[16];
    char guard[16];
};

TEST(Params, DisplayIsPercentFPaddedWithSpaces) {
    struct Case { float v; const char* text; } cases[] = {
        {0.5f, "0.500000"}, {0.2f, "0.200000"}, {1.0f, "1.000000"}, {1.5f, "1.500000"}, {-0.25f, "-0.250000"},
        {0.0f, "0.000000"}, {99999992.0f, "99999992.000000"}, {-9999999.0f, "-9999999.000000"}};
    for (const Case& c : cases) {
        GuardedField g;
        std::memset(&g, '#', sizeof g);
        formatParamDisplay(c.v, g.field);
        // The expected field is the text, one NUL, and spaces up to byte 16. "99999992.000000" has
        // 15 characters and just fits.
        std::string expected = std::string(c.text) + '\0';
        expected.resize(16, ' ');
        EXPECT_EQ(std::string(g.field, 16), expected) << c.v;
        EXPECT_EQ(std::string(g.guard, 16), std::string(16, '#'));
    }
}

// 1e8f prints as "100000000.000000", which is 16 characters, so it must come out in "%e" form.
// Whatever printf gives for infinities and NaN is short enough to stay in "%f" form.
TEST(Params, DisplayOfLargeAndNonFiniteValuesFits) {
    // Texts of "%f" longer than 15 characters switch to "%e".
    for (float v : {1e8f, 1.5e9f, 3.4e38f, -1e7f, -2.5e12f, -3.4e38f, kInf, -kInf, kNan}) {
        GuardedField g;
        std::memset(&g, '#', sizeof g);
        formatParamDisplay(v, g.field);
        EXPECT_EQ(std::string(g.guard, 16), std::string(16, '#')) << v;
        const char* nul = static_cast<const char*>(std::memchr(g.field, 0, 16));
        ASSERT_NE(nul, nullptr) << v;
        char f[64], e[64];
        std::snprintf(f, sizeof f, "%f", double(v));
        std::snprintf(e, sizeof e, "%e", double(v));
        // The reference text comes from the same snprintf calls, so the test follows the
        // platform's printf rather than fixed strings.
        EXPECT_STREQ(g.field, std::strlen(f) <= 15 ? f : e) << v;
        EXPECT_GT(std::strlen(g.field), 0u);
        for (const char* p = nul + 1; p < g.field + 16; ++p) EXPECT_EQ(*p, ' ') << v;
    }
}

}  // namespace
}  // namespace vyr
