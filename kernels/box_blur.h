// Box blur of one-byte planes by a running sum. A line of n samples becomes
// d[x] = min(255, (S(x) * scale) >> 16), where S(x) sums the samples within r
// of x (positions beyond either end of the line count as zero) and
// scale = 65535 / (2r + 1): the divisor stays 2r + 1 at the ends. Each sample
// costs the same whatever the radius.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "parallel.h"

namespace vyr {

// The radii the blur takes; a radius outside them is taken as the nearest one.
// Up to this radius every sum fits 24 bits, whatever the line's length.
constexpr int32_t kMaxBoxBlurRadius = 32767;

// 65535 / (2r + 1).
int32_t boxBlurScale(int32_t radius);

// The line step itself, one sample after another: n samples at src[k * stride]
// into dst[k * stride].
void boxBlurLine(const uint8_t* src, uint8_t* dst, int64_t n, ptrdiff_t stride, int32_t radius);

namespace detail {

// A packed row of n samples; radius 0..kMaxBoxBlurRadius and scale its blurScale.
using RowFn = void (*)(const uint8_t* src, uint8_t* dst, int64_t n, int32_t radius, int32_t scale);
void blurRowGeneric(const uint8_t* src, uint8_t* dst, int64_t n, int32_t radius, int32_t scale);
void blurRowSse41(const uint8_t* src, uint8_t* dst, int64_t n, int32_t radius, int32_t scale);

// One step down a band of columns: sums[i] += enter[i] - leave[i], then, when
// dst is not null, dst[i] = min(255, (sums[i] * scale) >> 16).
using ColumnStepFn = void (*)(int32_t* sums, const uint8_t* enter, const uint8_t* leave, uint8_t* dst, size_t count,
                              int32_t scale);
void columnStepGeneric(int32_t* sums, const uint8_t* enter, const uint8_t* leave, uint8_t* dst, size_t count,
                       int32_t scale);
void columnStepSse41(int32_t* sums, const uint8_t* enter, const uint8_t* leave, uint8_t* dst, size_t count,
                     int32_t scale);

}  // namespace detail

// Blurs planes of one size (width x height bytes, rows packed) along their
// rows and down their columns. Rows are independent lines; the columns are
// walked a unit of many at a time, row by row, each keeping its own running
// sum, which gives the bytes of the line step down every column.
class BoxBlur {
public:
    // Threads share the columns in units of whole cache lines of a row, so no
    // two write the same line: a pass over columnUnits() units, unit u being
    // columns from unitStart(u) to unitStart(u + 1).
    static constexpr int kColumnUnit = 64;

    BoxBlur(int width, int height);

    // Rows y0..y1-1 of src blurred along the row into the same rows of dst.
    void blurRows(const uint8_t* src, uint8_t* dst, int64_t y0, int64_t y1, int32_t radius) const;

    // A walk down columns x0..x1-1 of src, at most one unit of them, that
    // writes the same columns of dst one row after the other.
    class ColumnWalk {
    public:
        ColumnWalk(const BoxBlur& blur, const uint8_t* src, uint8_t* dst, int64_t x0, int64_t x1, int32_t radius);
        void nextRow();

    private:
        const BoxBlur& fBlur;
        const uint8_t* fColumns;  // src at column x0
        uint8_t* fDst;            // dst at column x0
        size_t fCount;
        int64_t fRadius;  // the window's reach within a column
        int32_t fScale;
        int64_t fY = 0;
        int32_t fSums[kColumnUnit];
    };

    // Columns x0..x1-1 of src blurred down the column into dst, a unit at a time.
    void blurColumns(const uint8_t* src, uint8_t* dst, int64_t x0, int64_t x1, int32_t radius) const;

    int64_t columnUnits() const { return (int64_t(fWidth) + kColumnUnit - 1) / kColumnUnit; }
    int64_t unitStart(int64_t u) const { return std::min<int64_t>(u * kColumnUnit, fWidth); }

    // The column blur of a whole plane as a pass over bands of columns; src
    // must be complete before the pass starts.
    auto columnPass(const uint8_t* src, uint8_t* dst, int32_t radius) const {
        return pass(
            columnUnits(),
            [this, src, dst, radius](int64_t u0, int64_t u1) {
                blurColumns(src, dst, unitStart(u0), unitStart(u1), radius);
            },
            int64_t(kColumnUnit) * fHeight);
    }

    int width() const { return fWidth; }
    int height() const { return fHeight; }

private:
    int fWidth;  // both 0 for a plane without pixels
    int fHeight;
    detail::RowFn fRow;
    detail::ColumnStepFn fColumnStep;
};

}  // namespace vyr
