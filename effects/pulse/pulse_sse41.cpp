// The SSE4.1 path of the pulse rule: four counters per vector in 32-bit lanes,
// with the rule's wrapping arithmetic, and the effect bytes of four pixels in
// 16-bit lanes.
#include <immintrin.h>

#include <algorithm>
#include <cstring>

#include "pulse.h"
#include "pixels_sse41.h"

namespace vyr {
namespace {

// The counter arithmetic of one band, repeated over the lanes.
struct PhaseLanes {
    __m128i step, scale;
};

__attribute__((target("sse4.1"))) inline PhaseLanes phaseLanes(const PulseBand& b) {
    return {_mm_set1_epi32(b.phaseStep), _mm_set1_epi32(b.phaseScale)};
}

// Four table entries, one per lane; every index lies in the table.
__attribute__((target("sse4.1"))) inline __m128i tableEntries(const int32_t* table, __m128i index) {
    return _mm_setr_epi32(table[uint32_t(_mm_cvtsi128_si32(index))], table[uint32_t(_mm_extract_epi32(index, 1))],
                          table[uint32_t(_mm_extract_epi32(index, 2))], table[uint32_t(_mm_extract_epi32(index, 3))]);
}

// pulseStep of four keys and their counters, past the capture test whose
// mask has the top bit of each captured lane set: advances the counters in
// place and answers the weights of the held value, 0 where expired (captured
// lanes hold the input, so their weight does not matter).
__attribute__((target("sse4.1"))) inline __m128i step4(__m128i key, __m128i capture, int32_t* phase,
                                                       const PhaseLanes& b, const int32_t* table) {
    const __m128i t = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(phase)), b.step);
    const __m128i pulsing = _mm_cmpgt_epi32(t, _mm_setzero_si128());
    const __m128i index = _mm_and_si128(t, _mm_set1_epi32(0xFFFF));
    const __m128 next = _mm_blendv_ps(_mm_castsi128_ps(_mm_and_si128(index, pulsing)),
                                      _mm_castsi128_ps(_mm_mullo_epi32(key, b.scale)), _mm_castsi128_ps(capture));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(phase), _mm_castps_si128(next));
    return _mm_and_si128(tableEntries(table, index), pulsing);
}

// The capture ranges of a pixel's bytes 0 to 3 (by luma all the first one),
// repeated over the vector: rangeLo < key < rangeHi for keys of 0..255 as
// lowest <= key <= highest in unsigned bytes; an empty range becomes 255..0,
// which takes no key.
struct RangeLanes {
    __m128i lowest, highest;
};

template <PulseKey Key>
__attribute__((target("sse4.1"))) inline RangeLanes rangeLanes(const PulseBand (&band)[4]) {
    uint32_t lowest = 0, highest = 0;
    for (int b = 0; b < 4; ++b) {
        const PulseBand& r = band[Key == PulseKey::Luma ? 0 : b];
        int64_t lo = std::max<int64_t>(int64_t(r.rangeLo) + 1, 0);
        int64_t hi = std::min<int64_t>(int64_t(r.rangeHi) - 1, 255);
        if (lo > hi) lo = 255, hi = 0;
        lowest |= uint32_t(lo) << (8 * b);
        highest |= uint32_t(hi) << (8 * b);
    }
    return {_mm_set1_epi32(int(lowest)), _mm_set1_epi32(int(highest))};
}

// The capture test of sixteen key bytes, each against its byte's range.
__attribute__((target("sse4.1"))) inline __m128i captured16(__m128i key, const RangeLanes& r) {
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(key, r.lowest), key), _mm_cmpeq_epi8(_mm_min_epu8(key, r.highest), key));
}

// pulseByte of eight bytes in 16-bit lanes: ((held - in) * w) >> 8 is the high
// half of (held - in) * 128 times w * 2, both factors within 16 bits.
__attribute__((target("sse4.1"))) inline __m128i mix8(__m128i in, __m128i held, __m128i weight) {
    return _mm_add_epi16(in, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(held, in), 7), _mm_add_epi16(weight, weight)));
}

// The effect bytes of sixteen bytes with their weights, from held bytes that
// already took the input where captured.
__attribute__((target("sse4.1"))) inline __m128i effect16(__m128i in, __m128i held, __m128i weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = mix8(_mm_cvtepu8_epi16(in), _mm_cvtepu8_epi16(held), _mm_cvtepu8_epi16(weight));
    const __m128i hi = mix8(_mm_unpackhi_epi8(in, zero), _mm_unpackhi_epi8(held, zero), _mm_unpackhi_epi8(weight, zero));
    return _mm_packus_epi16(lo, hi);
}

// Byte b of four pixels, one per 32-bit lane.
__attribute__((target("sse4.1"))) inline __m128i byteLanes(__m128i pixels, int b) {
    return _mm_and_si128(_mm_srl_epi32(pixels, _mm_cvtsi32_si128(8 * b)), _mm_set1_epi32(0xFF));
}

struct Sse41Path {
    template <PulseKey Key, int Ch, AlphaMode Mode>
    __attribute__((target("sse4.1"))) static void span(const PulseWork& work, size_t begin, size_t end) {
        constexpr int kPulsed = Ch == 4 && Mode == AlphaMode::AsChannel ? 4 : 3;
        constexpr int kBands = Key == PulseKey::Luma ? 1 : kPulsed;
        const PulseWork w = work;
        const RangeLanes ranges = rangeLanes<Key>(w.band);
        PhaseLanes phases[kBands];
        for (int b = 0; b < kBands; ++b) phases[b] = phaseLanes(w.band[b]);
        const __m128i alphaBytes = _mm_set1_epi32(int(0xFF000000u));
        size_t i = begin;
        for (; i + 4 <= end; i += 4) {
            const size_t at = i * Ch;
            const __m128i in = load4<Ch>(w.input + at);
            __m128i held = load4<Ch>(w.held + at);
            __m128i weight;
            if constexpr (Key == PulseKey::Luma) {
                // One key, capture and weight for every byte of its pixel.
                int32_t luma;
                std::memcpy(&luma, w.luma + i, 4);
                const __m128i spread = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
                const __m128i capture = captured16(_mm_shuffle_epi8(_mm_cvtsi32_si128(luma), spread), ranges);
                held = _mm_blendv_epi8(held, in, capture);
                const __m128i key = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(luma));
                weight = _mm_shuffle_epi8(step4(key, capture, w.phase[0] + i, phases[0], w.table),
                                          _mm_setr_epi8(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12));
            } else {
                // Each byte its own key, capture and weight; the capture of byte b
                // moves to the top bit of its pixel's lane.
                const __m128i capture = captured16(in, ranges);
                held = _mm_blendv_epi8(held, in, capture);
                __m128i weights[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
                for (int b = 0; b < kPulsed; ++b)
                    weights[b] = step4(byteLanes(in, b), _mm_sll_epi32(capture, _mm_cvtsi32_si128(24 - 8 * b)),
                                       w.phase[b] + i, phases[b], w.table);
                // Bytes B0 B1 B2 B3 G0 .. A3 back into pixel order.
                weight = _mm_shuffle_epi8(
                    _mm_packus_epi16(_mm_packus_epi32(weights[0], weights[1]), _mm_packus_epi32(weights[2], weights[3])),
                    _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15));
            }
            __m128i effect = effect16(in, held, weight);
            if constexpr (Ch == 4 && Mode == AlphaMode::Opaque) {
                held = _mm_or_si128(held, alphaBytes);
                effect = _mm_or_si128(effect, alphaBytes);
            }
            if constexpr (Ch == 4 && Mode == AlphaMode::FromInput) {
                held = _mm_blendv_epi8(held, in, alphaBytes);
                effect = _mm_blendv_epi8(effect, in, alphaBytes);
            }
            store4<Ch>(w.held + at, held);
            store4<Ch>(w.effect + at, effect);
        }
        PulseGenericPath::span<Key, Ch, Mode>(w, i, end);
    }
};

}  // namespace

PulseSpan pulseSpanSse41(PulseKey key, int ch, AlphaMode mode) { return selectPulseSpan<Sse41Path>(key, ch, mode); }

}  // namespace vyr
