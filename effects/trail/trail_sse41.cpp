// The SSE4.1 path of the trail rules: four pixels per vector, the change test
// in 8-bit lanes and the products in 16-bit lanes, where they stay below
// 2^16 for every parameter that fitsSse41Lanes accepts.
#include <immintrin.h>

#include <cstring>

#include "trail.h"
#include "pixels_sse41.h"

namespace vyr {
namespace {

// The parameters of one pixel's four bytes, repeated over the vector.
struct Lanes {
    __m128i threshold;                      // 8-bit lanes
    __m128i fadeStep, back, mixInv, front;  // 16-bit lanes, two pixels
};

// One field of the four channels as the bytes of a pixel, repeated.
__attribute__((target("sse4.1"))) inline __m128i pixelBytes(const TrailParams& p, int32_t TrailChannel::*field) {
    uint32_t pixel = 0;
    for (int b = 0; b < 4; ++b) pixel |= uint32_t(uint8_t(p.byte[b].*field)) << (8 * b);
    return _mm_set1_epi32(int(pixel));
}

__attribute__((target("sse4.1"))) Lanes lanesOf(const TrailParams& p) {
    return {pixelBytes(p, &TrailChannel::detectThreshold), _mm_cvtepu8_epi16(pixelBytes(p, &TrailChannel::fadeStep)),
            _mm_cvtepu8_epi16(pixelBytes(p, &TrailChannel::back)),
            _mm_cvtepu8_epi16(pixelBytes(p, &TrailChannel::inputMixInv)),
            _mm_cvtepu8_epi16(pixelBytes(p, &TrailChannel::front))};
}

// stampChannel of eight keys: both products are below 2^16, so the shifts are logical.
__attribute__((target("sse4.1"))) inline __m128i stamp8(__m128i key, const Lanes& l) {
    const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(key, l.front), 8);
    return _mm_add_epi16(t, _mm_srli_epi16(_mm_mullo_epi16(_mm_sub_epi16(l.front, t), l.mixInv), 8));
}

// fadeChannel of eight trail bytes: |fadeStep * (back - v)| < 2^15.
__attribute__((target("sse4.1"))) inline __m128i fade8(__m128i v, const Lanes& l) {
    return _mm_add_epi16(v, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(l.back, v), l.fadeStep), 8));
}

// The rule for sixteen bytes: stamp where the key moved by at least the threshold, fade elsewhere.
__attribute__((target("sse4.1"))) inline __m128i rule16(__m128i key, __m128i prevKey, __m128i trail, const Lanes& l) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i diff = _mm_or_si128(_mm_subs_epu8(key, prevKey), _mm_subs_epu8(prevKey, key));
    const __m128i change = _mm_cmpeq_epi8(_mm_max_epu8(diff, l.threshold), diff);
    const __m128i stamp =
        _mm_packus_epi16(stamp8(_mm_cvtepu8_epi16(key), l), stamp8(_mm_unpackhi_epi8(key, zero), l));
    const __m128i fade =
        _mm_packus_epi16(fade8(_mm_cvtepu8_epi16(trail), l), fade8(_mm_unpackhi_epi8(trail, zero), l));
    return _mm_blendv_epi8(fade, stamp, change);
}

// Each pixel's changeKey in all four of its bytes: (b0 + b1 + b2) * 43691 >> 17
// is the quotient by 3 for sums below 2^17.
__attribute__((target("sse4.1"))) inline __m128i greyKeys(__m128i v) {
    const __m128i sums = _mm_madd_epi16(_mm_maddubs_epi16(v, _mm_set1_epi32(0x00010101)), _mm_set1_epi16(1));
    const __m128i keys = _mm_srli_epi32(_mm_mulhi_epu16(sums, _mm_set1_epi32(43691)), 1);
    return _mm_shuffle_epi8(keys, _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
}

struct Sse41Path {
    template <TrailKey Key, int Ch, AlphaMode Mode>
    __attribute__((target("sse4.1"))) static void span(const uint8_t* in, const uint8_t* prev, uint8_t* trail,
                                                       size_t pixels, const TrailParams& p) {
        const Lanes l = lanesOf(p);
        const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
        size_t i = 0;
        for (; i + 4 <= pixels; i += 4) {
            const size_t at = i * Ch;
            const __m128i vIn = load4<Ch>(in + at);
            const __m128i vPrev = load4<Ch>(prev + at);
            const __m128i vTrail = load4<Ch>(trail + at);
            __m128i r = Key == TrailKey::Grey ? rule16(greyKeys(vIn), greyKeys(vPrev), vTrail, l)
                                              : rule16(vIn, vPrev, vTrail, l);
            if constexpr (Ch == 4 && Mode == AlphaMode::Opaque) r = _mm_or_si128(r, alphaBytes);
            if constexpr (Ch == 4 && Mode == AlphaMode::FromInput) r = _mm_blendv_epi8(r, vIn, alphaBytes);
            store4<Ch>(trail + at, r);
        }
        TrailGenericPath::span<Key, Ch, Mode>(in + i * Ch, prev + i * Ch, trail + i * Ch, pixels - i, p);
    }
};

}  // namespace

TrailSpan trailSpanSse41(TrailKey key, int ch, AlphaMode mode) { return selectTrailSpan<Sse41Path>(key, ch, mode); }

}  // namespace vyr
