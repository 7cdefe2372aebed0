// The SSE4.1 path of the self-mirror pixel rule: four pixels a time, every
// byte in a 16-bit lane. A step from `from` toward `to` by w takes bits 8 to
// 23 of (to - from) * w from the high and low halves of the product; with
// byte values and weights of 0..255 the floored quotient fits 16 bits, so it
// is exactly the generic rule's.
#include <immintrin.h>

#include <cstring>

#include "mirror_self1.h"
#include "pixels_sse41.h"

namespace vyr {
namespace {

__attribute__((target("sse4.1"), always_inline)) inline __m128i step8(__m128i from, __m128i to, __m128i w) {
    const __m128i t = _mm_sub_epi16(to, from);
    const __m128i hi = _mm_mulhi_epi16(t, w), lo = _mm_mullo_epi16(t, w);
    return _mm_add_epi16(from, _mm_or_si128(_mm_slli_epi16(hi, 8), _mm_srli_epi16(lo, 8)));
}

// The reflected pixels of four pixels, in 4-byte slots as load4 gives them.
template <int Ch>
__attribute__((target("sse4.1"), always_inline)) inline __m128i gather4(const uint8_t* in, const size_t* source) {
    int32_t q[4] = {};
    for (int k = 0; k < 4; ++k) std::memcpy(&q[k], in + source[k] * Ch, Ch);
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
}

}  // namespace

template <int Ch>
__attribute__((target("sse4.1"))) void mirrorSelfSpanSse41(const uint8_t* p, const uint8_t* in, const size_t* source,
                                                            uint8_t* e, int count, int32_t inverse, int32_t feedback) {
    const __m128i inv = _mm_set1_epi16(int16_t(inverse)), fb = _mm_set1_epi16(int16_t(feedback));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) prefetchSource<Ch>(in, source, i + k, count);
        const __m128i pv = load4<Ch>(p + i * Ch), qv = gather4<Ch>(in, source + i), ev = load4<Ch>(e + i * Ch);
        __m128i half[2];
        for (int h = 0; h < 2; ++h) {
            const auto widen = [&](__m128i v) { return h ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero); };
            const __m128i p16 = widen(pv), q16 = widen(qv), e16 = widen(ev);
            half[h] = step8(step8(q16, p16, inv), e16, fb);
            // 24-bit red (byte 2 of each slot) steps toward the previous effect first.
            if constexpr (Ch == 3) half[h] = _mm_blend_epi16(half[h], step8(step8(q16, e16, fb), p16, inv), 0x44);
        }
        store4<Ch>(e + i * Ch, _mm_packus_epi16(half[0], half[1]));
    }
    mirrorSelfSpanGeneric<Ch>(p + i * Ch, in, source + i, e + i * Ch, count - i, inverse, feedback);
}

template void mirrorSelfSpanSse41<3>(const uint8_t*, const uint8_t*, const size_t*, uint8_t*, int, int32_t, int32_t);
template void mirrorSelfSpanSse41<4>(const uint8_t*, const uint8_t*, const size_t*, uint8_t*, int, int32_t, int32_t);

}  // namespace vyr
