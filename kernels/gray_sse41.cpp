// The SSE4.1 path of the luma conversion: pmaddwd over the three colour
// bytes of four pixels at a time.
#include <immintrin.h>

#include "gray.h"

namespace vyr {
namespace detail {
namespace {

// Luma of the four pixels whose 16-bit bytes stand in lo (pixels 0, 1) and
// hi (pixels 2, 3), each pixel as b0 b1 b2 x.
__attribute__((target("sse4.1"))) inline __m128i luma4(__m128i lo, __m128i hi) {
    const __m128i weights = _mm_setr_epi16(9798, 19235, 3736, 0, 9798, 19235, 3736, 0);
    const __m128i sums = _mm_hadd_epi32(_mm_madd_epi16(lo, weights), _mm_madd_epi16(hi, weights));
    return _mm_srli_epi32(_mm_add_epi32(sums, _mm_set1_epi32(16384)), 15);
}

}  // namespace

__attribute__((target("sse4.1"))) void grayRowSse41(const uint8_t* src, uint8_t* dst, size_t pixels, int channels) {
    size_t i = 0;
    if (channels == 4) {
        for (; i + 4 <= pixels; i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
            const __m128i y = luma4(_mm_cvtepu8_epi16(v), _mm_cvtepu8_epi16(_mm_srli_si128(v, 8)));
            const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(y, y), _mm_setzero_si128());
            const int four = _mm_cvtsi128_si32(bytes);
            __builtin_memcpy(dst + i, &four, 4);
        }
    } else {
        // Spread four 3-byte pixels into 4-byte slots; stop while 16 bytes can be read.
        const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        for (; i + 6 <= pixels; i += 4) {
            const __m128i v = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 3)), spread);
            const __m128i y = luma4(_mm_cvtepu8_epi16(v), _mm_cvtepu8_epi16(_mm_srli_si128(v, 8)));
            const __m128i bytes = _mm_packus_epi16(_mm_packus_epi32(y, y), _mm_setzero_si128());
            const int four = _mm_cvtsi128_si32(bytes);
            __builtin_memcpy(dst + i, &four, 4);
        }
    }
    grayRowGeneric(src + i * size_t(channels), dst + i, pixels - i, channels);
}

}  // namespace detail
}  // namespace vyr
