// The SSE4.1 path of the growth rows: sixteen samples per vector. The spread
// test compares bytes; the eight neighbour spreads are saturating byte adds,
// which equal min(sum, 255) because every spread is at least 0.
#include <immintrin.h>

#include "growth.h"

namespace vyr {
namespace {

// Unaligned loads and stores: callers pass rows at any byte offset, such as a spread slot one
// pixel in.
__attribute__((target("sse4.1"))) inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("sse4.1"))) inline void store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

}  // namespace

__attribute__((target("sse4.1"))) bool spreadRowSse41(const uint8_t* state, uint8_t* mask, uint8_t* spread,
                                                      size_t pixels, int channels, const SpreadRule& rule) {
    const size_t samples = pixels * size_t(channels);
    const bool skipAlpha = channels == 4 && !testsAlpha(rule, channels);
    const __m128i ones = _mm_set1_epi8(-1), zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    // 16 samples are whole 4-byte pixels, so byte 3 sits in every fourth lane.
    const __m128i tested = skipAlpha ? _mm_set1_epi32(0x00FFFFFF) : ones;
    const __m128i from = _mm_set1_epi8(char(rule.spreadFrom));
    // Zeroing add in the untested lanes makes their spread byte 0, as the scalar path writes.
    const __m128i add = _mm_and_si128(_mm_set1_epi8(char(rule.add)), tested);
    const bool everyStays = rule.stayAbove < 0;
    // When every latched sample stays, the stays mask below is all ones, so this value is not
    // read.
    const __m128i stayAbove = _mm_set1_epi8(char(everyStays ? 0 : rule.stayAbove));
    __m128i any = zero;
    size_t i = 0;
    for (; i + 16 <= samples; i += 16) {
        const __m128i s = load16(state + i);
        // Unsigned s >= from holds exactly when max(s, from) equals s; with s = 200 and from =
        // 153, the max is 200, so the lane reaches.
        const __m128i reaches = _mm_cmpeq_epi8(_mm_max_epu8(s, from), s);
        // Without latching, the mask is neither loaded nor stored, as in spreadSamples.
        if (!rule.latch) {
            const __m128i sp = _mm_and_si128(reaches, add);
            store16(spread + i, sp);
            any = _mm_or_si128(any, sp);
            continue;
        }
        const __m128i m = load16(mask + i);
        const __m128i free = _mm_cmpeq_epi8(m, zero);
        const __m128i spreads = _mm_and_si128(free, reaches);
        const __m128i sp = _mm_and_si128(spreads, add);
        store16(spread + i, sp);
        any = _mm_or_si128(any, sp);
        // s > stayAbove: the saturating difference is not 0.
        const __m128i stays = everyStays ? ones : _mm_xor_si128(_mm_cmpeq_epi8(_mm_subs_epu8(s, stayAbove), zero), ones);
        // A free lane takes spreads and a latched lane takes stays; the AND with one turns the
        // 0xFF compare results into mask bytes of 0 or 1.
        const __m128i latched = _mm_and_si128(_mm_blendv_epi8(stays, spreads, free), one);
        // An untested byte-3 lane keeps its old mask byte.
        store16(mask + i, _mm_blendv_epi8(m, latched, tested));
    }
    // any collects only add bytes, so it is nonzero exactly when some lane spread a nonzero
    // amount.
    const bool anyVector = !_mm_testz_si128(any, any);
    // The tail starts at a multiple of 16, so its i % 4 == 3 test still lands on byte 3 of 4-byte
    // pixels.
    return spreadSamples(state + i, mask + i, spread + i, samples - i, skipAlpha, rule) || anyVector;
}

__attribute__((target("sse4.1"))) void growRowSse41(const uint8_t* state, const uint8_t* above, const uint8_t* at,
                                                    const uint8_t* below, uint8_t* grow, size_t samples,
                                                    int channels) {
    const ptrdiff_t c = channels;
    size_t i = 0;
    // Each neighbour load reaches c bytes before and after the 16 samples, which the zero pixel at
    // either end of a spread row covers.
    for (; i + 16 <= samples; i += 16) {
        __m128i v = load16(state + i);
        v = _mm_adds_epu8(v, load16(above + i - c));
        v = _mm_adds_epu8(v, load16(above + i));
        v = _mm_adds_epu8(v, load16(above + i + c));
        v = _mm_adds_epu8(v, load16(at + i - c));
        v = _mm_adds_epu8(v, load16(at + i + c));
        v = _mm_adds_epu8(v, load16(below + i - c));
        v = _mm_adds_epu8(v, load16(below + i));
        v = _mm_adds_epu8(v, load16(below + i + c));
        store16(grow + i, v);
    }
    // The last fewer than 16 samples go through the scalar sum, which clamps at 255 just as the
    // saturating adds do.
    growRowGeneric(state + i, above + i, at + i, below + i, grow + i, samples - i, channels);
}

}  // namespace vyr
