#include "box_blur.h"

#include <algorithm>
#include <cstring>

#include "platform.h"

namespace vyr {
namespace {

int32_t clampRadius(int32_t radius) { return std::clamp(radius, 0, kMaxBoxBlurRadius); }

// sum is at most (2r + 1) * 255 and (2r + 1) * scale at most 65535, so the
// product stays below 2^24 and the byte below 255; the limit is kept all the same.
inline uint8_t blurred(int32_t sum, int32_t scale) { return uint8_t(std::min((sum * scale) >> 16, 255)); }

// The line step on a packed row, in its three stretches: only entering
// samples, then entering and leaving ones (or, on a line shorter than the
// window, neither), then only leaving ones.
void blurRow(const uint8_t* s, uint8_t* d, int64_t n, int32_t radius, int32_t scale) {
    const int64_t r = std::min<int64_t>(radius, n);  // a wider window sees the same samples
    int32_t sum = 0;
    for (int64_t k = 0; k < r; ++k) sum += s[k];
    const int64_t firstLeaving = r + 1, endEntering = n - r;
    int64_t x = 0;
    for (; x < std::min(firstLeaving, endEntering); ++x) {
        sum += s[x + r];
        d[x] = blurred(sum, scale);
    }
    if (firstLeaving <= endEntering) {
        for (; x < endEntering; ++x) {
            sum += s[x + r] - s[x - r - 1];
            d[x] = blurred(sum, scale);
        }
    } else {
        const uint8_t whole = blurred(sum, scale);
        for (; x < std::min(firstLeaving, n); ++x) d[x] = whole;
    }
    for (; x < n; ++x) {
        sum -= s[x - r - 1];
        d[x] = blurred(sum, scale);
    }
}

}  // namespace

int32_t boxBlurScale(int32_t radius) { return 65535 / (2 * clampRadius(radius) + 1); }

void boxBlurLine(const uint8_t* src, uint8_t* dst, int64_t n, ptrdiff_t stride, int32_t radius) {
    const int64_t r = clampRadius(radius);
    const int32_t scale = boxBlurScale(radius);
    int32_t sum = 0;
    for (int64_t k = 0; k < std::min(r, n); ++k) sum += src[k * stride];
    for (int64_t x = 0; x < n; ++x) {
        if (x >= r + 1) sum -= src[(x - r - 1) * stride];
        if (x + r < n) sum += src[(x + r) * stride];
        dst[x * stride] = blurred(sum, scale);
    }
}

namespace detail {

void columnStepGeneric(int32_t* sums, const uint8_t* enter, const uint8_t* leave, uint8_t* dst, size_t count,
                       int32_t scale) {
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

BoxBlur::BoxBlur(int width, int height)
    : fWidth(std::max(width, 0)),
      fHeight(std::max(height, 0)),
      fSums(size_t(fWidth)),
      fZeroRow(size_t(fWidth)),
      fColumnStep(pickPath<detail::ColumnStepFn>(detail::columnStepGeneric, VYR_SSE41(detail::columnStepSse41))) {}

void BoxBlur::blurRows(const uint8_t* src, uint8_t* dst, int64_t y0, int64_t y1, int32_t radius) const {
    const int32_t r = clampRadius(radius), scale = boxBlurScale(r);
    const size_t w = size_t(fWidth);
    for (int64_t y = y0; y < y1; ++y) blurRow(src + size_t(y) * w, dst + size_t(y) * w, fWidth, r, scale);
}

void BoxBlur::blurColumns(const uint8_t* src, uint8_t* dst, int64_t x0, int64_t x1, int32_t radius) const {
    // A block of columns small enough that its sums stay in the nearest cache.
    constexpr int64_t kBlock = 1024;
    const int64_t n = fHeight;
    const int64_t r = std::min<int64_t>(clampRadius(radius), n);
    const int32_t scale = boxBlurScale(radius);
    const size_t w = size_t(fWidth);
    const uint8_t* zero = fZeroRow.get();
    for (int64_t b0 = x0; b0 < x1; b0 += kBlock) {
        const size_t count = size_t(std::min(kBlock, x1 - b0));
        int32_t* sums = fSums.get() + b0;
        const uint8_t* column = src + b0;
        std::memset(sums, 0, count * sizeof *sums);
        for (int64_t k = 0; k < r; ++k) fColumnStep(sums, column + size_t(k) * w, zero, nullptr, count, scale);
        for (int64_t y = 0; y < n; ++y) {
            const uint8_t* leave = y >= r + 1 ? column + size_t(y - r - 1) * w : zero;
            const uint8_t* enter = y + r < n ? column + size_t(y + r) * w : zero;
            fColumnStep(sums, enter, leave, dst + size_t(y) * w + size_t(b0), count, scale);
        }
    }
}

}  // namespace vyr
