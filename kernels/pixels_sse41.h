// Four pixels in and out of an SSE register, for the effects' SSE4.1 paths
// (include only from files whose functions carry the sse4.1 target).
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace vyr {

// 3-byte pixels are spread into 4-byte slots (byte 3 zero) and packed back,
// touching no byte beyond the four pixels.
template <int Ch>
__attribute__((target("sse4.1"))) inline __m128i load4(const uint8_t* p) {
    if constexpr (Ch == 4) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else {
        int32_t last;
        std::memcpy(&last, p + 8, 4);
        const __m128i v = _mm_insert_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), last, 2);
        return _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1));
    }
}

template <int Ch>
__attribute__((target("sse4.1"))) inline void store4(uint8_t* p, __m128i v) {
    if constexpr (Ch == 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else {
        v = _mm_shuffle_epi8(v, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        const int32_t last = _mm_extract_epi32(v, 2);
        std::memcpy(p + 8, &last, 4);
    }
}

}  // namespace vyr
