// The SSE4.1 path of the source lookup: the phases of four pixels in 32-bit
// lanes, their two divisions two at a time in double lanes. Conversions and
// divisions round exactly as the scalar ones do, the truncation answers
// INT32_MIN outside int32 as phaseQuotient does, and the product wraps, so the
// sources are those of the generic path.
#include <immintrin.h>

#include "reflection.h"

namespace vyr {
namespace {

// trunc(n / (b + 0.1)) in four lanes, b + 0.1 given as two double pairs.
__attribute__((target("sse4.1"), always_inline)) inline __m128i quotient4(__m128i n, __m128d b01, __m128d b23) {
    const __m128i lo = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(n), b01));
    const __m128i hi = _mm_cvttpd_epi32(_mm_div_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(n, n)), b23));
    return _mm_unpacklo_epi64(lo, hi);
}

// The phase of four lanes, clamped where that is the limit; the remainder of
// the modulo limit is left to the scalar lookup.
template <PhaseLimit L>
__attribute__((target("sse4.1"), always_inline)) inline __m128i phase4(__m128i d, __m128i zoom) {
    const __m128i j = _mm_srai_epi32(_mm_mullo_epi32(d, zoom), 8);
    if constexpr (L == PhaseLimit::Clamp)
        return _mm_min_epi32(_mm_max_epi32(j, _mm_set1_epi32(-kPhaseLimit)), _mm_set1_epi32(kPhaseLimit));
    return j;
}

template <PhaseLimit L>
inline int32_t lanePhase(int32_t j) {
    return L == PhaseLimit::Modulo ? limitPhase<L>(j) : j;
}

// The vector part of a span; the source rows computed or looked up.
template <PhaseLimit L, bool Tabulated>
__attribute__((target("sse4.1"))) inline int sourceLanes(const ReflectionRow& r, int32_t x0, const int32_t* b, int32_t z,
                                                         int count, size_t* source) {
    const __m128d tenth = _mm_set1_pd(0.1);
    const __m128i zoom = _mm_set1_epi32(z);
    const __m128i ny = _mm_set1_epi32(r.ny);
    // Columns x - W/2 of the first four pixels; x stays below W, so no lane overflows.
    __m128i offset = _mm_add_epi32(_mm_set1_epi32(x0 - r.halfWidth), _mm_setr_epi32(0, 1, 2, 3));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i bright = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128d b01 = _mm_add_pd(_mm_cvtepi32_pd(bright), tenth);
        const __m128d b23 = _mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(bright, bright)), tenth);
        alignas(16) int32_t jx[4], jy[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(jx), phase4<L>(quotient4(_mm_slli_epi32(offset, 8), b01, b23), zoom));
        if constexpr (Tabulated) {
            for (int k = 0; k < 4; ++k) source[i + k] = r.rowSources[b[i + k]] + size_t(r.columns[lanePhase<L>(jx[k])]);
        } else {
            _mm_store_si128(reinterpret_cast<__m128i*>(jy), phase4<L>(quotient4(ny, b01, b23), zoom));
            for (int k = 0; k < 4; ++k)
                source[i + k] =
                    size_t(r.rows[lanePhase<L>(jy[k])]) * size_t(r.width) + size_t(r.columns[lanePhase<L>(jx[k])]);
        }
        offset = _mm_add_epi32(offset, _mm_set1_epi32(4));
    }
    return i;
}

}  // namespace

template <PhaseLimit L>
__attribute__((target("sse4.1"))) void sourceSpanSse41(const ReflectionRow& r, int32_t x0, const int32_t* b,
                                                        int32_t z, int count, size_t* source) {
    int i = r.rowSources ? sourceLanes<L, true>(r, x0, b, z, count, source)
                           : sourceLanes<L, false>(r, x0, b, z, count, source);
    for (; i < count; ++i) source[i] = sourcePixel<L>(r, x0 + i, b[i], z);
}

template void sourceSpanSse41<PhaseLimit::Modulo>(const ReflectionRow&, int32_t, const int32_t*, int32_t, int, size_t*);
template void sourceSpanSse41<PhaseLimit::Clamp>(const ReflectionRow&, int32_t, const int32_t*, int32_t, int, size_t*);

}  // namespace vyr
