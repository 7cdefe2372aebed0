// The SSE4.1 path of the composition, sixteen bytes at a time: plus whose
// alphas add up to at most 255 in 16-bit lanes, every other operator in 32-bit
// lanes. Both divide exactly by multiplying, so they match the generic path.
#include <immintrin.h>

#include "blend.h"

namespace vyr {
namespace detail {
namespace {

// Why a reciprocal divides exactly: multiplier = 2^shift / divisor + e with
// 0 <= e < 1, so (n * multiplier) / 2^shift = n / divisor + n * e / 2^shift. The
// fraction of n / divisor is at most (divisor - 1) / divisor, and for n below
// the limit n * e / 2^shift < 1 / divisor: the floor stays n / divisor. The
// tests check every n below each limit.
static_assert(kReciprocal255In16.multiplier < 0x10000 && kReciprocal255In16.shift >= 16);
static_assert(kReciprocal255In32.shift >= 32 && kReciprocal65025In32.shift >= 32);

// Plus with c1 + c2 <= 255 (the mix by amount): the numerator is at most
// 255 * 255 + 127 = 65152 and the quotient at most 255, so eight bytes share
// one 16-bit multiply and nothing needs a clamp.
struct NarrowLanes {
    __m128i c1, c2, half, multiplier;

    __attribute__((target("sse4.1"))) explicit NarrowLanes(const Coeffs& k)
        : c1(_mm_set1_epi16(short(k.c1))), c2(_mm_set1_epi16(short(k.c2))), half(_mm_set1_epi16(127)),
          multiplier(_mm_set1_epi16(short(kReciprocal255In16.multiplier))) {}

    __attribute__((target("sse4.1"))) __m128i compose8(__m128i a, __m128i b) const {
        const __m128i n = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(a, c1), _mm_mullo_epi16(b, c2)), half);
        // The high half of n * multiplier is the product already shifted by 16.
        return _mm_srli_epi16(_mm_mulhi_epu16(n, multiplier), kReciprocal255In16.shift - 16);
    }

    __attribute__((target("sse4.1"))) __m128i operator()(__m128i v1, __m128i v2) const {
        const __m128i zero = _mm_setzero_si128();
        return _mm_packus_epi16(compose8(_mm_cvtepu8_epi16(v1), _mm_cvtepu8_epi16(v2)),
                                compose8(_mm_unpackhi_epi8(v1, zero), _mm_unpackhi_epi8(v2, zero)));
    }
};

// Any operator: the numerator stays below 2^24, since c1 + c2 is at most the
// divisor for over and atop and at most 510 for plus.
struct WideLanes {
    __m128i c1, c2, half, multiplier, shift, oddShift;

    __attribute__((target("sse4.1"))) explicit WideLanes(const Coeffs& k) {
        const ExactReciprocal& r = k.divisor == 255 ? kReciprocal255In32 : kReciprocal65025In32;
        c1 = _mm_set1_epi32(int(k.c1));
        c2 = _mm_set1_epi32(int(k.c2));
        half = _mm_set1_epi32(int(k.divisor / 2));
        multiplier = _mm_set1_epi32(int(r.multiplier));
        shift = _mm_cvtsi32_si128(r.shift);
        oddShift = _mm_cvtsi32_si128(r.shift - 32);
    }

    __attribute__((target("sse4.1"))) __m128i compose4(__m128i a, __m128i b) const {
        const __m128i n = _mm_add_epi32(_mm_add_epi32(_mm_mullo_epi32(a, c1), _mm_mullo_epi32(b, c2)), half);
        // pmuludq gives the 64-bit products of lanes 0 and 2, then of lanes 1
        // and 3 moved down; each quotient is shifted into its own lane.
        const __m128i even = _mm_srl_epi64(_mm_mul_epu32(n, multiplier), shift);
        const __m128i odd = _mm_srl_epi64(_mm_mul_epu32(_mm_srli_epi64(n, 32), multiplier), oddShift);
        return _mm_blend_epi16(even, odd, 0xCC);
    }

    // packus limits plus to 255.
    __attribute__((target("sse4.1"))) __m128i operator()(__m128i v1, __m128i v2) const {
        const __m128i q0 = compose4(_mm_cvtepu8_epi32(v1), _mm_cvtepu8_epi32(v2));
        const __m128i q1 = compose4(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 4)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 4)));
        const __m128i q2 = compose4(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 8)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 8)));
        const __m128i q3 =
            compose4(_mm_cvtepu8_epi32(_mm_srli_si128(v1, 12)), _mm_cvtepu8_epi32(_mm_srli_si128(v2, 12)));
        return _mm_packus_epi16(_mm_packus_epi32(q0, q1), _mm_packus_epi32(q2, q3));
    }
};

// The first `bytes` bytes of the row, a multiple of 16.
template <class Lanes>
__attribute__((target("sse4.1"))) void composeVectors(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t bytes,
                                                      int channels, const Lanes& compose16, AlphaByte alpha) {
    const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
    const __m128i opaque = _mm_set1_epi32(-1);
    for (size_t i = 0; i < bytes; i += 16) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + i));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + i));
        __m128i r = compose16(v1, v2);
        if (channels == 4) {
            const __m128i a = alpha == AlphaByte::FromSrc1 ? v1
                              : alpha == AlphaByte::Opaque ? opaque
                                                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            r = _mm_blendv_epi8(r, a, alphaMask);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), r);
    }
}

}  // namespace

__attribute__((target("sse4.1"))) void composeRowSse41(const uint8_t* s1, const uint8_t* s2, uint8_t* d,
                                                       size_t pixels, int channels, const Coeffs& k,
                                                       AlphaByte alpha) {
    const size_t bytes = pixels * size_t(channels);
    // Whole vectors that also end on a pixel boundary (48 bytes = 16 pixels of 3).
    const size_t vectorBytes = channels == 3 ? bytes - bytes % 48 : bytes & ~size_t(15);
    if (k.divisor == 255 && k.c1 + k.c2 <= 255)
        composeVectors(s1, s2, d, vectorBytes, channels, NarrowLanes(k), alpha);
    else
        composeVectors(s1, s2, d, vectorBytes, channels, WideLanes(k), alpha);
    const size_t done = vectorBytes / size_t(channels);
    composeRowGeneric(s1 + done * channels, s2 + done * channels, d + done * channels, pixels - done, channels, k,
                      alpha);
}

}  // namespace detail
}  // namespace vyr
