// The SSE4.1 path of the column walk: sixteen columns at a time, their sums in
// 32-bit lanes. Every sum stays below 2^24 and every product below 2^31, so
// the lanes compute exactly what the generic path does; the saturating packs
// are the limit to 255.
#include <immintrin.h>

#include "box_blur.h"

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

}  // namespace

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
            __m128i q[4];
            for (int j = 0; j < 4; ++j) q[j] = _mm_srai_epi32(_mm_mullo_epi32(sum[j], k), 16);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), bytes);
        }
    }
    columnStepGeneric(sums + vectors, enter + vectors, leave + vectors, dst ? dst + vectors : nullptr,
                      count - vectors, scale);
}

}  // namespace detail
}  // namespace vyr
