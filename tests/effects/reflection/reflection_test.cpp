// The reflection tables, the phase under both limits and the source lookup,
// against worked numbers and the plain formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform.h"
#include "reflection.h"

namespace vyr {
namespace {

// Both names are shorthand for the two phase limits that every test below runs under.
constexpr PhaseLimit kModulo = PhaseLimit::Modulo, kClamp = PhaseLimit::Clamp;

// The entry of phase k for a dimension of S pixels, straight from its definition.
int32_t plainEntry(int32_t k, int32_t S) {
    // The entry is trunc(S/2 * sin(k * pi / 768) + S/2), so one period spans 1536 phases. For S =
    // 640, phase 384 gives 640, which clamps to 639.
    const double half = S * 0.5;
    // Rounding matters at whole periods: for S = 640, phase 1536 gives a sine just below zero, so
    // the entry is 319 rather than 320.
    int32_t v = static_cast<int32_t>(half * std::sin(double(k) * 3.141592653589793 / 768.0) + half);
    if (v < 0) v = 0;
    // This clamp also makes every entry 0 when S = 1.
    if (v >= S - 1) v = S - 1;
    return v;
}

// The other axis is kept at 480 so that unequal sizes are checked as well as equal ones.
TEST(ReflectionTables, EveryEntryIsThePlainFormula) {
    for (const PhaseLimit limit : {kModulo, kClamp})
        for (const int32_t size : {1, 480, 640, 641, 1920}) {
            // The same size on both axes, and the other axis at a different size.
            const ReflectionMap map(size, 480, limit);
            // tableCenter is the index of phase 0, so index i holds phase i - center.
            const int32_t center = tableCenter(limit);
            int wrong = 0;
            for (int32_t i = 0; i < kReflectionTableCount; ++i) {
                wrong += map.columnTable()[i] != plainEntry(i - center, size);
                wrong += map.rowTable()[i] != plainEntry(i - center, 480);
            }
            EXPECT_EQ(wrong, 0) << "size " << size << " center " << center;
        }
}

struct EntryCase {
    int32_t size;
    int32_t phase;
    int32_t entry;
};

TEST(ReflectionTables, EntriesByPhase) {
    const EntryCase cases[] = {
        {640, 0, 320},   {640, 1, 321},   {640, 96, 442},   {640, 192, 546},  {640, 384, 639},
        {640, -192, 93}, {640, -384, 0},  {640, 768, 320},  {640, 1152, 0},   {640, 1536, 319},
        {480, 0, 240},   {480, 1, 240},   {480, 192, 409},  {480, 384, 479},  {480, 1536, 239},
        {641, 0, 320},   {641, 384, 640}, {641, 1536, 320},
    };
    for (const PhaseLimit limit : {kModulo, kClamp}) {
        const int32_t center = tableCenter(limit);
        for (const EntryCase& c : cases) {
            // The size is put on the column axis of one map and on the row axis of the other, with
            // 7 on the axis not tested.
            const ReflectionMap columns(c.size, 7, limit), rows(7, c.size, limit);
            EXPECT_EQ(columns.columnTable()[center + c.phase], c.entry) << c.size << " phase " << c.phase;
            EXPECT_EQ(rows.rowTable()[center + c.phase], c.entry) << c.size << " phase " << c.phase;
        }
    }
}

// With S = 1 the upper clamp S - 1 is 0, so every phase maps to pixel 0.
TEST(ReflectionTables, OnePixelDimensionIsAllZero) {
    const ReflectionMap map(1, 1, kClamp);
    for (int32_t i = 0; i < kReflectionTableCount; ++i) {
        ASSERT_EQ(map.columnTable()[i], 0);
        ASSERT_EQ(map.rowTable()[i], 0);
    }
}

// Instances of one format share their tables; a table lives while a map holds it.
TEST(ReflectionTables, SharedByMapsOfOneDimensionAndLimit) {
    const ReflectionMap clamp(640, 480, kClamp);
    const ReflectionMap same(640, 480, kClamp), swapped(480, 640, kClamp), modulo(640, 480, kModulo);
    EXPECT_EQ(same.columnTable(), clamp.columnTable());
    EXPECT_EQ(same.rowTable(), clamp.rowTable());
    // Tables are keyed by size and limit, not by axis, so a 480-pixel column table is the same
    // table as a 480-pixel row table.
    EXPECT_EQ(swapped.rowTable(), clamp.columnTable());
    EXPECT_EQ(swapped.columnTable(), clamp.rowTable());
    EXPECT_NE(modulo.columnTable(), clamp.columnTable());  // centred one entry apart
    // Entries of the same phase still agree across the two limits.
    EXPECT_EQ(modulo.columnTable()[tableCenter(kModulo) + 100], clamp.columnTable()[tableCenter(kClamp) + 100]);
}

TEST(ReflectionPhase, TopRowOfVgaUnderBothLimits) {
    // Row 0 of 480 rows: n = -240 * 256.
    const int32_t n = offsetNumerator(0, 480 / 2);
    // Row 0 lies 240 rows above the centre of 480, and -240 * 256 = -61440.
    EXPECT_EQ(n, -61440);
    EXPECT_EQ(reflectionPhase<kModulo>(n, 0, 512), -100);
    EXPECT_EQ(reflectionPhase<kClamp>(n, 0, 512), -12287);
    // For this brightness both limits give -613 * 512 / 256 = -1226, well inside either range.
    EXPECT_EQ(reflectionPhase<kModulo>(n, 100, 512), -1226);
    EXPECT_EQ(reflectionPhase<kClamp>(n, 100, 512), -1226);
    EXPECT_EQ(phaseQuotient(n, 100), -613);
}

TEST(ReflectionPhase, ShiftIsArithmetic) {
    // These pin an arithmetic shift right by 8: -257 >> 8 = -2, where integer division by 256
    // would give -1.
    EXPECT_EQ(phaseProduct(-1, 1), -1);
    EXPECT_EQ(phaseProduct(-257, 1), -2);
    EXPECT_EQ(phaseProduct(255, 1), 0);
}

TEST(ReflectionPhase, CentreTakesPhaseZeroAtAnyBrightness) {
    for (const int32_t b : {0, 1, 255, 765})
        for (const int32_t z : {0, 512, 1024, INT32_MIN}) {
            // The centre column has numerator 0, so its phase is 0 whatever the brightness or
            // zoom, INT32_MIN included.
            EXPECT_EQ(reflectionPhase<kModulo>(offsetNumerator(320, 320), b, z), 0);
            EXPECT_EQ(reflectionPhase<kClamp>(0, b, z), 0);
        }
}

TEST(ReflectionPhase, ProductWrapsBeforeTheModulo) {
    // Column 0 of 1920, black, zoom 1024: d * z leaves int32 and wraps to a positive value.
    const int32_t n = offsetNumerator(0, 1920 / 2);
    EXPECT_EQ(phaseQuotient(n, 0), -2457600);
    // -2457600 * 1024 = -2516582400 wraps to 1778384896, and >> 8 gives 6946816. That is 4661
    // above 565 * 12287, consistent with the ranges checked below.
    EXPECT_EQ(reflectionPhase<kModulo>(n, 0, 1024), 4661);
    EXPECT_EQ(reflectionPhase<kClamp>(n, 0, 1024), 12287);
}

TEST(ReflectionPhase, QuotientOutsideInt32GivesIntMin) {
    EXPECT_EQ(phaseQuotient(INT32_MAX, 0), INT32_MIN);
    EXPECT_EQ(phaseQuotient(INT32_MIN, 0), INT32_MIN);
    // Ten times 214748364 still fits in int32; one more would not, and would give INT32_MIN.
    EXPECT_EQ(phaseQuotient(214748364, 0), 2147483640);
    EXPECT_EQ(phaseQuotient(-214748364, 0), -2147483640);
}

TEST(ReflectionPhase, EveryIntegerStaysInTheTable) {
    // Extreme numerators, brightnesses and zooms (a NaN parameter scales to INT32_MIN).
    for (const int32_t n : {INT32_MIN, -214748365, -1, 0, 1, 214748365, INT32_MAX})
        for (const int32_t b : {0, 1, 765})
            for (const int32_t z : {INT32_MIN, -1, 0, 1, 1024, INT32_MAX}) {
                // The modulo never reaches the ends that the clamp does, ±12287.
                const int32_t m = reflectionPhase<kModulo>(n, b, z), c = reflectionPhase<kClamp>(n, b, z);
                EXPECT_TRUE(m >= -12286 && m <= 12286) << n << " " << b << " " << z;
                EXPECT_TRUE(c >= -12287 && c <= 12287) << n << " " << b << " " << z;
            }
}

TEST(ReflectionSource, VgaCornerUnderTheClamp) {
    // Pixel (0, 0) of 640 x 480, zoom 245: black clamps both phases, white gives -308 and -230.
    const ReflectionMap map(640, 480, kClamp);
    const ReflectionRow row = map.row(0);
    // A black pixel clamps both phases, giving source column 321 on row 240.
    EXPECT_EQ(sourcePixel<kClamp>(row, 0, 0, 245), size_t(240 * 640 + 321));
    EXPECT_EQ(reflectionPhase<kClamp>(offsetNumerator(0, 320), 255, 245), -308);
    EXPECT_EQ(reflectionPhase<kClamp>(row.ny, 255, 245), -230);
    EXPECT_EQ(sourcePixel<kClamp>(row, 0, 255, 245), size_t(46 * 640 + 15));
}

TEST(ReflectionSource, ZoomZeroTakesTheCentre) {
    for (const PhaseLimit limit : {kModulo, kClamp}) {
        const ReflectionMap map(641, 5, limit);
        for (const int64_t y : {0, 2, 4}) {
            std::vector<int32_t> b(641);
            // The brightnesses cover every sum from 0 to 765, so zoom 0 is checked for all of
            // them.
            for (size_t i = 0; i < b.size(); ++i) b[i] = int32_t(i % 766);
            std::vector<size_t> source(641);
            map.sources(map.row(y), 0, b.data(), 0, 641, source.data());
            for (size_t s : source) ASSERT_EQ(s, size_t(2 * 641 + 320));
        }
    }
}

// Both span routines over rows with random brightnesses, at every zoom size
// and at numerators that wrap, from several first columns (vector and tail),
// with the source rows computed and tabulated.
template <PhaseLimit L>
void expectSpansAlike() {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1";
    std::mt19937 rng(7);
    // This holds one source per brightness sum, 0 to 765, for the current row and zoom.
    size_t rowSources[766];
    const ReflectionMap map(1920, 1080, L);
    std::vector<int32_t> b(263);
    std::vector<size_t> generic(b.size()), simd(b.size());
    for (int round = 0; round < 400; ++round) {
        for (auto& v : b) v = int32_t(rng() % 766);
        // Sums below 3 make a large quotient, so the product wraps, as in the 1920-column case.
        if (round % 5 == 0) for (auto& v : b) v = int32_t(rng() % 3);  // dark rows: the product wraps
        ReflectionRow row = map.row(int64_t(rng() % 1080));
        int32_t x0 = int32_t(rng() % 1600);
        // Random numerators and first columns far out push the quotients past int32.
        if (round % 7 == 1) {  // huge frames: numerators far out, quotients beyond int32
            row.halfWidth = int32_t(rng() % 0x7fff0000u);
            row.ny = int32_t(rng());
            x0 = int32_t(rng() % 0x7fff0000u);
        }
        const int32_t zooms[] = {0, 1, 153, 512, 1024, INT32_MIN, INT32_MAX, int32_t(rng())};
        const int32_t z = zooms[round % 8];
        // Counts from 1 to 263 cover a tail alone as well as full vectors followed by a tail.
        const int count = int(1 + rng() % b.size());
        sourceSpanGeneric<L>(row, x0, b.data(), z, count, generic.data());
        for (const bool tabulated : {false, true}) {
            // The second pass runs only after tabulateRowSources has filled rowSources for this
            // row and zoom.
            if (tabulated) tabulateRowSources<L>(row, z, 766, rowSources);
            sourceSpanSse41<L>(row, x0, b.data(), z, count, simd.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(generic[size_t(i)], simd[size_t(i)]) << "round " << round << " pixel " << i << " " << tabulated;
        }
        // After tabulation the generic routine must still give its first results, checked by
        // writing them into the SIMD buffer.
        sourceSpanGeneric<L>(row, x0, b.data(), z, count, simd.data());
        EXPECT_TRUE(std::equal(generic.begin(), generic.begin() + count, simd.begin())) << "tabulated, round " << round;
    }
}

TEST(ReflectionSource, PathsGiveTheSameSourcesModulo) { expectSpansAlike<kModulo>(); }
TEST(ReflectionSource, PathsGiveTheSameSourcesClamp) { expectSpansAlike<kClamp>(); }

}  // namespace
}  // namespace vyr
