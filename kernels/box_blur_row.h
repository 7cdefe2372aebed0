// The line step on a packed row, cut into its three runs: samples only
// entering the window, then entering and leaving (or, on a row shorter than
// the window, neither), then only leaving. A path supplies the runs:
//     struct Path {
//         static int32_t sum(const uint8_t* s, int64_t count);
//         template <RowRun Run>
//         static int32_t run(const uint8_t* s, uint8_t* d, int64_t x0, int64_t x1, int64_t r, int32_t sum,
//                            int32_t scale);  // answers the sum after position x1 - 1
//     };
// (internal to the box blur's sources)
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vyr::detail {

enum class RowRun { Entering, Both, Leaving };

// sum is at most (2r + 1) * 255 and (2r + 1) * scale at most 65535, so the
// product stays below 2^24 and the byte below 255; the limit is kept all the same.
inline uint8_t blurred(int32_t sum, int32_t scale) { return uint8_t(std::min((sum * scale) >> 16, 255)); }

// The runs one sample at a time.
struct ScalarRuns {
    static int32_t sum(const uint8_t* s, int64_t count) {
        int32_t sum = 0;
        for (int64_t k = 0; k < count; ++k) sum += s[k];
        return sum;
    }
    template <RowRun Run>
    static int32_t run(const uint8_t* s, uint8_t* d, int64_t x0, int64_t x1, int64_t r, int32_t sum, int32_t scale) {
        for (int64_t x = x0; x < x1; ++x) {
            if constexpr (Run != RowRun::Leaving) sum += s[x + r];
            if constexpr (Run != RowRun::Entering) sum -= s[x - r - 1];
            d[x] = blurred(sum, scale);
        }
        return sum;
    }
};

// radius 0..kMaxBoxBlurRadius, scale its blurScale.
template <class Path>
void blurRowBy(const uint8_t* s, uint8_t* d, int64_t n, int32_t radius, int32_t scale) {
    const int64_t r = std::min<int64_t>(radius, n);  // a wider window sees the same samples
    int32_t sum = Path::sum(s, r);
    const int64_t firstLeaving = r + 1, endEntering = n - r;
    int64_t x = std::min(firstLeaving, endEntering);
    sum = Path::template run<RowRun::Entering>(s, d, 0, x, r, sum, scale);
    if (firstLeaving <= endEntering) {
        sum = Path::template run<RowRun::Both>(s, d, x, endEntering, r, sum, scale);
        x = endEntering;
    } else {
        const int64_t end = std::min(firstLeaving, n);
        std::memset(d + x, blurred(sum, scale), size_t(end - x));
        x = end;
    }
    Path::template run<RowRun::Leaving>(s, d, x, n, r, sum, scale);
}

}  // namespace vyr::detail
