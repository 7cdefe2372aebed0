// The SSE4.1 path of the blur, sixteen samples at a time, every sum in a
// 32-bit lane: down sixteen columns at once, and along a row with the running
// sum of sixteen positions formed in the register from their differences.
// Every sum stays below 2^24 and every product below 2^31, so the lanes
// compute exactly what the generic path does; the saturating packs are the
// limit to 255.
#include <immintrin.h>

#include "box_blur.h"
#include "box_blur_row.h"

namespace vyr {
namespace detail {
namespace {

__attribute__((target("sse4.1"))) inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Adds enter - leave to the sixteen sums at s and answers them.
__attribute__((target("sse4.1"))) inline void step16(int32_t* s, const uint8_t* enter, const uint8_t* leave,
                                                      __m128i (&sum)[4]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i e = load16(enter), l = load16(leave);
    const __m128i lo = _mm_sub_epi16(_mm_cvtepu8_epi16(e), _mm_cvtepu8_epi16(l));
    const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(e, zero), _mm_unpackhi_epi8(l, zero));
    const __m128i delta[4] = {_mm_cvtepi16_epi32(lo), _mm_cvtepi16_epi32(_mm_srli_si128(lo, 8)),
                              _mm_cvtepi16_epi32(hi), _mm_cvtepi16_epi32(_mm_srli_si128(hi, 8))};
    for (int j = 0; j < 4; ++j) {
        __m128i* lane = reinterpret_cast<__m128i*>(s + 4 * j);
        sum[j] = _mm_add_epi32(_mm_loadu_si128(lane), delta[j]);
        _mm_storeu_si128(lane, sum[j]);
    }
}

// Four sums of 32-bit lanes scaled into bytes, sixteen in all.
__attribute__((target("sse4.1"))) inline __m128i blurred16(const __m128i (&sum)[4], __m128i scale) {
    __m128i q[4];
    for (int j = 0; j < 4; ++j) q[j] = _mm_srai_epi32(_mm_mullo_epi32(sum[j], scale), 16);
    return _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
}

// Each 16-bit lane plus all lanes below it; eight differences of bytes stay
// within +-2040.
__attribute__((target("sse4.1"))) inline __m128i prefix8(__m128i v) {
    v = _mm_add_epi16(v, _mm_slli_si128(v, 2));
    v = _mm_add_epi16(v, _mm_slli_si128(v, 4));
    return _mm_add_epi16(v, _mm_slli_si128(v, 8));
}

struct VectorRuns {
    __attribute__((target("sse4.1"))) static int32_t sum(const uint8_t* s, int64_t count) {
        __m128i total = _mm_setzero_si128();
        int64_t k = 0;
        for (; k + 16 <= count; k += 16) total = _mm_add_epi64(total, _mm_sad_epu8(load16(s + k), _mm_setzero_si128()));
        const int32_t vectors = _mm_cvtsi128_si32(total) + _mm_extract_epi32(total, 2);
        return vectors + ScalarRuns::sum(s + k, count - k);
    }

    template <RowRun Run>
    __attribute__((target("sse4.1"))) static int32_t run(const uint8_t* s, uint8_t* d, int64_t x0, int64_t x1,
                                                         int64_t r, int32_t sum, int32_t scale) {
        const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi32(scale);
        __m128i carry = _mm_set1_epi32(sum);
        int64_t x = x0;
        for (; x + 16 <= x1; x += 16) {
            const __m128i e = Run != RowRun::Leaving ? load16(s + x + r) : zero;
            const __m128i l = Run != RowRun::Entering ? load16(s + x - r - 1) : zero;
            const __m128i lo = prefix8(_mm_sub_epi16(_mm_cvtepu8_epi16(e), _mm_cvtepu8_epi16(l)));
            const __m128i hi = prefix8(_mm_sub_epi16(_mm_unpackhi_epi8(e, zero), _mm_unpackhi_epi8(l, zero)));
            __m128i q[4];
            q[0] = _mm_add_epi32(carry, _mm_cvtepi16_epi32(lo));
            q[1] = _mm_add_epi32(carry, _mm_cvtepi16_epi32(_mm_srli_si128(lo, 8)));
            carry = _mm_shuffle_epi32(q[1], 0xFF);
            q[2] = _mm_add_epi32(carry, _mm_cvtepi16_epi32(hi));
            q[3] = _mm_add_epi32(carry, _mm_cvtepi16_epi32(_mm_srli_si128(hi, 8)));
            carry = _mm_shuffle_epi32(q[3], 0xFF);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), blurred16(q, k));
        }
        return ScalarRuns::run<Run>(s, d, x, x1, r, _mm_cvtsi128_si32(carry), scale);
    }
};

}  // namespace

void blurRowSse41(const uint8_t* src, uint8_t* dst, int64_t n, int32_t radius, int32_t scale) {
    blurRowBy<VectorRuns>(src, dst, n, radius, scale);
}

__attribute__((target("sse4.1"))) void columnStepSse41(int32_t* sums, const uint8_t* enter, const uint8_t* leave,
                                                       uint8_t* dst, size_t count, int32_t scale) {
    const size_t vectors = count & ~size_t(15);
    const __m128i k = _mm_set1_epi32(scale);
    __m128i sum[4];
    if (!dst) {
        for (size_t i = 0; i < vectors; i += 16) step16(sums + i, enter + i, leave + i, sum);
    } else {
        for (size_t i = 0; i < vectors; i += 16) {
            step16(sums + i, enter + i, leave + i, sum);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), blurred16(sum, k));
        }
    }
    columnStepGeneric(sums + vectors, enter + vectors, leave + vectors, dst ? dst + vectors : nullptr,
                      count - vectors, scale);
}

}  // namespace detail
}  // namespace vyr
