/*
 * Box blur by running sums, from a single strided line up to whole planes. BoxBlur chooses its row
 * routine and column step (generic or SSE4.1, through pickPath) once, at construction. blurRows
 * runs the row routine over each packed row. blurColumns cuts the column range into units of
 * kColumnUnit and walks each unit with a ColumnWalk. The walk primes one sum per column, then must
 * get one nextRow call per row, from row 0 down, since each call writes row fY and advances it.
 */
#include "box_blur.h"

#include <algorithm>
#include <cstring>

#include "box_blur_row.h"
#include "platform.h"

namespace vyr {
namespace {

using detail::blurred;

// Negative radii become 0, and radii above kMaxBoxBlurRadius become that limit.
int32_t clampRadius(int32_t radius) { return std::clamp(radius, 0, kMaxBoxBlurRadius); }

}  // namespace

// Radius 2 gives 65535 / 5 = 13107, so five samples of 255 (sum 1275) become (1275 * 13107) >> 16
// = 254.
int32_t boxBlurScale(int32_t radius) { return 65535 / (2 * clampRadius(radius) + 1); }

void boxBlurLine(const uint8_t* src, uint8_t* dst, int64_t n, ptrdiff_t stride, int32_t radius) {
    const int64_t r = clampRadius(radius);
    const int32_t scale = boxBlurScale(radius);
    int32_t sum = 0;
    // Primes the sum with samples 0..r-1, the window just before x = 0, clipped to n.
    for (int64_t k = 0; k < std::min(r, n); ++k) sum += src[k * stride];
    for (int64_t x = 0; x < n; ++x) {
        // Sample x-r-1 leaves only once it existed, and x+r enters only while inside the line, so
        // positions outside count as zero.
        if (x >= r + 1) sum -= src[(x - r - 1) * stride];
        if (x + r < n) sum += src[(x + r) * stride];
        dst[x * stride] = blurred(sum, scale);
    }
}

namespace detail {

void blurRowGeneric(const uint8_t* src, uint8_t* dst, int64_t n, int32_t radius, int32_t scale) {
    blurRowBy<ScalarRuns>(src, dst, n, radius, scale);
}

void columnStepGeneric(int32_t* sums, const uint8_t* enter, const uint8_t* leave, uint8_t* dst, size_t count,
                       int32_t scale) {
    // A null dst only accumulates sums, which ColumnWalk uses to prime its window.
    if (!dst) {
        for (size_t i = 0; i < count; ++i) sums[i] += enter[i] - leave[i];
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        sums[i] += enter[i] - leave[i];
        dst[i] = blurred(sums[i], scale);
    }
}

}  // namespace detail

namespace {
// What enters and leaves a unit of columns beyond their ends.
constexpr uint8_t kZeroRow[BoxBlur::kColumnUnit] = {};
}  // namespace

// A non-positive side zeroes both sides, so no rows or columns are walked.
BoxBlur::BoxBlur(int width, int height)
    : fWidth(width > 0 && height > 0 ? width : 0),
      fHeight(width > 0 && height > 0 ? height : 0),
      fRow(pickPath<detail::RowFn>(detail::blurRowGeneric, VYR_SSE41(detail::blurRowSse41))),
      fColumnStep(pickPath<detail::ColumnStepFn>(detail::columnStepGeneric, VYR_SSE41(detail::columnStepSse41))) {}

void BoxBlur::blurRows(const uint8_t* src, uint8_t* dst, int64_t y0, int64_t y1, int32_t radius) const {
    const int32_t r = clampRadius(radius), scale = boxBlurScale(r);
    const size_t w = size_t(fWidth);
    for (int64_t y = y0; y < y1; ++y) fRow(src + size_t(y) * w, dst + size_t(y) * w, fWidth, r, scale);
}

// fCount is clamped to one unit because fSums holds kColumnUnit entries. The scale keeps the
// unclamped radius, so the divisor stays 2r + 1.
BoxBlur::ColumnWalk::ColumnWalk(const BoxBlur& blur, const uint8_t* src, uint8_t* dst, int64_t x0, int64_t x1,
                                int32_t radius)
    : fBlur(blur),
      fColumns(src + x0),
      fDst(dst + x0),
      fCount(size_t(std::clamp<int64_t>(x1 - x0, 0, kColumnUnit))),
      fRadius(std::min<int64_t>(clampRadius(radius), blur.fHeight)),  // a wider window sees the same samples
      fScale(boxBlurScale(radius)),
      fSums{} {
    // The window of row 0 holds rows 0..r-1 before row r enters.
    for (int64_t k = 0; k < fRadius; ++k)
        fBlur.fColumnStep(fSums, fColumns + size_t(k) * size_t(fBlur.fWidth), kZeroRow, nullptr, fCount, fScale);
}

// With r = 1, row 0 adds row 1 and removes nothing, and row 2 removes row 0.
void BoxBlur::ColumnWalk::nextRow() {
    const size_t w = size_t(fBlur.fWidth);
    const int64_t y = fY++, r = fRadius, n = fBlur.fHeight;
    const uint8_t* leave = y >= r + 1 ? fColumns + size_t(y - r - 1) * w : kZeroRow;
    const uint8_t* enter = y + r < n ? fColumns + size_t(y + r) * w : kZeroRow;
    fBlur.fColumnStep(fSums, enter, leave, fDst + size_t(y) * w, fCount, fScale);
}

void BoxBlur::blurColumns(const uint8_t* src, uint8_t* dst, int64_t x0, int64_t x1, int32_t radius) const {
    // Units start at x0, and the last one may be shorter than kColumnUnit.
    for (int64_t u0 = x0; u0 < x1; u0 += kColumnUnit) {
        ColumnWalk walk(*this, src, dst, u0, std::min<int64_t>(u0 + kColumnUnit, x1), radius);
        for (int64_t y = 0; y < fHeight; ++y) walk.nextRow();
    }
}

}  // namespace vyr
