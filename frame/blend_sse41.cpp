// The SSE4.1 path of the composition: sixteen bytes at a time in 32-bit lanes,
// with an exact division by 255 or 65025.
#include <immintrin.h>

#include "blend.h"

namespace vyr {
namespace detail {
namespace {

// A Coeffs broadcast to four 32-bit lanes, plus the divisor's float reciprocal used to estimate
// each quotient.
struct Lanes {
    __m128i c1, c2, half, divisor, divisorMinus1;
    __m128 reciprocal;
};

// The float estimate is corrected by the remainder: a remainder above divisor - 1 adds one (cmpgt
// gives -1, subtracted), and a negative remainder removes one. E.g. divisor 255: if n = 510 were
// estimated as 1, r = 255 > 254 lifts it to 2.
__attribute__((target("sse4.1"))) inline __m128i divideExact(__m128i n, const Lanes& l) {
    // n < 2^24 is exact in float; the quotient is then off by at most one.
    __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(n), l.reciprocal));
    const __m128i r = _mm_sub_epi32(n, _mm_mullo_epi32(q, l.divisor));
    q = _mm_sub_epi32(q, _mm_cmpgt_epi32(r, l.divisorMinus1));
    q = _mm_add_epi32(q, _mm_cmplt_epi32(r, _mm_setzero_si128()));
    return q;
}

// a * c1 + b * c2 plus half the divisor, so the division rounds to the nearest integer, for four
// bytes at once.
__attribute__((target("sse4.1"))) inline __m128i composeQuarter(__m128i a, __m128i b, const Lanes& l) {
    const __m128i n = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(a, l.c1), _mm_mullo_epi32(b, l.c2)), l.half);
    return divideExact(n, l);
}

// Sixteen composed bytes; packus limits them to 255.
__attribute__((target("sse4.1"))) inline __m128i compose16(__m128i v1, __m128i v2, const Lanes& l) {
    // Each quarter widens four bytes of both sources to 32 bits; srli_si128 moves the next four
    // bytes to the bottom.
    const __m128i q0 = composeQuarter(_mm_cvtepu8_epi32(v1), _mm_cvtepu8_epi32(v2), l);
    const __m128i q1 = composeQuarter(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 4)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 4)), l);
    const __m128i q2 = composeQuarter(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 8)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 8)), l);
    const __m128i q3 = composeQuarter(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 12)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 12)), l);
    return _mm_packus_epi16(_mm_packus_epi32(q0, q1), _mm_packus_epi32(q2, q3));
}

}  // namespace

__attribute__((target("sse4.1"))) void composeRowSse41(const uint8_t* s1, const uint8_t* s2, uint8_t* d,
                                                       size_t pixels, int channels, const Coeffs& k,
                                                       AlphaByte alpha) {
    Lanes l;
    l.c1 = _mm_set1_epi32(int(k.c1));
    l.c2 = _mm_set1_epi32(int(k.c2));
    l.half = _mm_set1_epi32(int(k.divisor / 2));
    l.divisor = _mm_set1_epi32(int(k.divisor));
    l.divisorMinus1 = _mm_set1_epi32(int(k.divisor - 1));
    l.reciprocal = _mm_set1_ps(1.0f / float(k.divisor));

    const size_t bytes = pixels * size_t(channels);
    // Whole vectors that also end on a pixel boundary (48 bytes = 16 pixels of 3).
    const size_t vectorBytes = channels == 3 ? bytes - bytes % 48 : bytes & ~size_t(15);
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i opaque = _mm_set1_epi32(-1);
    for (size_t i = 0; i < vectorBytes; i += 16) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + i));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + i));
        __m128i r = compose16(v1, v2, l);
        // Byte 3 of each pixel is replaced after composing: from source 1, by 255, or by what d
        // already holds.
        if (channels == 4) {
            const __m128i a = alpha == AlphaByte::FromSrc1 ? v1
                              : alpha == AlphaByte::Opaque ? opaque
                                                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            r = _mm_blendv_epi8(r, a, alphaMask);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
    }
    // The leftover pixels, from the first one past the vectors, go to composeRowGeneric.
    const size_t done = vectorBytes / size_t(channels);
    composeRowGeneric(s1 + done * channels, s2 + done * channels, d + done * channels, pixels - done, channels, k,
                      alpha);
}

}  // namespace detail
}  // namespace vyr
