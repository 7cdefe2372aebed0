// The SSE4.1 path of the aura rules. Pixels sit in 4-byte slots (byte 3 of a
// 3-byte pixel is a spare), and every fixed-point step of the rules is
// rewritten without negative terms so that it fits unsigned 16-bit lanes:
//   v + ((k - v) * b >> 8)         = (v * (256 - b) + k * b) >> 8
//   t1 + ((t2 - t1) * (255 - g) >> 8) = (t1 * (g + 1) + t2 * (255 - g)) >> 8
// Both hold because v * 256 and t1 * 256 are whole multiples of 256, and both
// numerators are weighted means of bytes times 256, so below 2^16.
#include <immintrin.h>

#include <cstring>

#include "aura.h"
#include "pixels_sse41.h"

namespace vyr {
namespace {

#define SSE41 __attribute__((target("sse4.1")))

// Of sixteen bytes, one per pixel, those of the pixels of group g (bytes
// 4g..4g+3), each spread over its pixel's 4-byte slot.
SSE41 inline __m128i spread(__m128i bytes, int g) {
    const char b = char(4 * g);
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(b, b, b, b, char(b + 1), char(b + 1), char(b + 1), char(b + 1),
                                                 char(b + 2), char(b + 2), char(b + 2), char(b + 2), char(b + 3),
                                                 char(b + 3), char(b + 3), char(b + 3)));
}

// The same into byte 3 of each slot alone, the other bytes 0.
SSE41 inline __m128i spreadToByte3(__m128i bytes, int g) {
    const char b = char(4 * g);
    return _mm_shuffle_epi8(bytes, _mm_setr_epi8(-1, -1, -1, b, -1, -1, -1, char(b + 1), -1, -1, -1, char(b + 2), -1,
                                                 -1, -1, char(b + 3)));
}

SSE41 inline __m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// glowLevel of sixteen glow bytes in 16-bit lanes: with gain = 256 * gh + gl,
// (p * gain) >> 8 = p * gh + ((p * gl) >> 8), at most 4080 + 254.
struct Gain {
    __m128i high, low;
    SSE41 explicit Gain(int32_t gain)
        : high(_mm_set1_epi16(short(gain >> 8))), low(_mm_set1_epi16(short(gain & 255))) {}
    SSE41 __m128i levels8(__m128i p) const {
        const __m128i level = _mm_add_epi16(_mm_mullo_epi16(p, high), _mm_srli_epi16(_mm_mullo_epi16(p, low), 8));
        return _mm_min_epu16(level, _mm_set1_epi16(255));
    }
};

// A slot's four constants, repeated for the two slots of a 16-bit half.
SSE41 inline __m128i slotWords(int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
    return _mm_setr_epi16(short(b0), short(b1), short(b2), short(b3), short(b0), short(b1), short(b2), short(b3));
}

// The two halves of sixteen bytes as 16-bit lanes, and back.
struct Words {
    __m128i lo, hi;
};
SSE41 inline Words widen(__m128i bytes) {
    return {_mm_cvtepu8_epi16(bytes), _mm_unpackhi_epi8(bytes, _mm_setzero_si128())};
}
SSE41 inline __m128i narrow(Words w) { return _mm_packus_epi16(w.lo, w.hi); }

// (a * b) >> 8 in 16-bit lanes; every product is below 2^16.
SSE41 inline __m128i mulShift(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }

// The levels of sixteen glow bytes, as bytes and as 16-bit lanes.
struct Levels {
    __m128i bytes;
    Words words;
};
SSE41 inline Levels levels16(const uint8_t* glow, const Gain& gain) {
    const Words p = widen(load16(glow));
    const Words w{gain.levels8(p.lo), gain.levels8(p.hi)};
    return {narrow(w), w};
}

// Sixteen pixels that are all objects, where the rule copies them.
SSE41 inline bool copiedAsObjects(__m128i masks, const uint8_t* in, uint8_t* out, size_t bytes) {
    if (_mm_movemask_epi8(masks) != 0xFFFF) return false;
    if (in != out) std::memcpy(out, in, bytes);
    return true;
}

// Byte 3 of every slot.
SSE41 inline __m128i alphaBytes(__m128i v) { return _mm_and_si128(v, _mm_set1_epi32(int(0xFF000000u))); }

template <int Ch>
SSE41 void keyRow(const uint8_t* in, uint8_t* mask, size_t pixels, const ColourKey& k) {
    if (k.threshold < 0) {  // no distance is that small
        std::memset(mask, kObject, pixels);
        return;
    }
    const __m128i key = _mm_set1_epi32(int(uint32_t(k.b) | uint32_t(k.g) << 8 | uint32_t(k.r) << 16));
    // Byte 3 may lie any distance from the key: its limit is 255.
    const __m128i limit = _mm_set1_epi32(int(uint32_t(k.threshold) * 0x010101u | 0xFF000000u));
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        __m128i space[4];
        for (int j = 0; j < 4; ++j) {
            const __m128i v = load4<Ch>(in + (i + 4 * size_t(j)) * Ch);
            const __m128i distance = _mm_or_si128(_mm_subs_epu8(v, key), _mm_subs_epu8(key, v));
            space[j] = _mm_cmpeq_epi32(_mm_subs_epu8(distance, limit), zero);
        }
        const __m128i s = _mm_packs_epi16(_mm_packs_epi32(space[0], space[1]), _mm_packs_epi32(space[2], space[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(mask + i), _mm_xor_si128(s, ones));
    }
    kAuraRowsGeneric.key(in + i * Ch, mask + i, pixels - i, Ch, k);
}

template <int Ch>
SSE41 void haloRow(const uint8_t* in, const uint8_t* mask, const uint8_t* glow, uint8_t* out, size_t pixels,
                   const HaloLook& look) {
    const Gain gain(look.gain);
    // Byte 3 of a space slot gets the level itself (256 * level >> 8).
    const __m128i colour = slotWords(look.colour[0], look.colour[1], look.colour[2], 256);
    const int32_t keep = 256 - look.blendIn;
    const __m128i keepWeight = slotWords(keep, keep, keep, 256);
    const __m128i pull = slotWords(look.key[0] * look.blendIn, look.key[1] * look.blendIn,
                                   look.key[2] * look.blendIn, 0);
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const __m128i masks = load16(mask + i);
        if (look.blendIn == 0 && copiedAsObjects(masks, in + i * Ch, out + i * Ch, 16 * Ch)) continue;
        const __m128i levels = levels16(glow + i, gain).bytes;
        for (int g = 0; g < 4; ++g) {
            const size_t at = (i + 4 * size_t(g)) * Ch;
            const __m128i v = load4<Ch>(in + at);
            const Words level = widen(spread(levels, g));
            const __m128i space = _mm_adds_epu8(
                narrow({mulShift(level.lo, colour), mulShift(level.hi, colour)}), alphaBytes(v));
            const Words w = widen(v);
            const __m128i object =
                narrow({_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w.lo, keepWeight), pull), 8),
                        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w.hi, keepWeight), pull), 8)});
            store4<Ch>(out + at, _mm_blendv_epi8(space, object, spread(masks, g)));
        }
    }
    kAuraRowsGeneric.halo(in + i * Ch, mask + i, glow + i, out + i * Ch, pixels - i, Ch, look);
}

// Aura 1 at level g1 over aura 2 at level g2, in 16-bit lanes.
SSE41 inline __m128i over(__m128i g1, __m128i g2, __m128i colour1, __m128i colour2) {
    const __m128i t1 = mulShift(g1, colour1), t2 = mulShift(g2, colour2);
    const __m128i opacity = _mm_add_epi16(g1, _mm_set1_epi16(1)), rest = _mm_sub_epi16(_mm_set1_epi16(255), g1);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t1, opacity), _mm_mullo_epi16(t2, rest)), 8);
}

template <int Ch>
SSE41 void twoHaloRow(const uint8_t* in, const uint8_t* mask, const uint8_t* glow1, const uint8_t* glow2,
                      uint8_t* out, size_t pixels, const TwoHaloLook& look) {
    const Gain gain1(look.gain[0]), gain2(look.gain[1]);
    // Byte 3 of both colours is 0, so the colour rule leaves it 0 for the mean level.
    const __m128i colour1 = slotWords(look.colour[0][0], look.colour[0][1], look.colour[0][2], 0);
    const __m128i colour2 = slotWords(look.colour[1][0], look.colour[1][1], look.colour[1][2], 0);
    size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const __m128i masks = load16(mask + i);
        if (copiedAsObjects(masks, in + i * Ch, out + i * Ch, 16 * Ch)) continue;
        const Levels level1 = levels16(glow1 + i, gain1), level2 = levels16(glow2 + i, gain2);
        const __m128i mean = narrow({_mm_srli_epi16(_mm_add_epi16(level1.words.lo, level2.words.lo), 1),
                                     _mm_srli_epi16(_mm_add_epi16(level1.words.hi, level2.words.hi), 1)});
        for (int g = 0; g < 4; ++g) {
            const size_t at = (i + 4 * size_t(g)) * Ch;
            const __m128i v = load4<Ch>(in + at);
            const Words g1 = widen(spread(level1.bytes, g)), g2 = widen(spread(level2.bytes, g));
            const __m128i colours =
                narrow({over(g1.lo, g2.lo, colour1, colour2), over(g1.hi, g2.hi, colour1, colour2)});
            const __m128i space = _mm_adds_epu8(_mm_or_si128(colours, spreadToByte3(mean, g)), alphaBytes(v));
            store4<Ch>(out + at, _mm_blendv_epi8(space, v, spread(masks, g)));
        }
    }
    kAuraRowsGeneric.twoHalo(in + i * Ch, mask + i, glow1 + i, glow2 + i, out + i * Ch, pixels - i, Ch, look);
}

}  // namespace

const AuraRows kAuraRowsSse41 = {
    [](const uint8_t* in, uint8_t* mask, size_t pixels, int channels, const ColourKey& key) {
        byChannels(channels, [&]<int Ch>() { keyRow<Ch>(in, mask, pixels, key); });
    },
    [](const uint8_t* in, const uint8_t* mask, const uint8_t* glow, uint8_t* out, size_t pixels, int channels,
       const HaloLook& look) {
        byChannels(channels, [&]<int Ch>() { haloRow<Ch>(in, mask, glow, out, pixels, look); });
    },
    [](const uint8_t* in, const uint8_t* mask, const uint8_t* glow1, const uint8_t* glow2, uint8_t* out,
       size_t pixels, int channels, const TwoHaloLook& look) {
        byChannels(channels, [&]<int Ch>() { twoHaloRow<Ch>(in, mask, glow1, glow2, out, pixels, look); });
    },
};

}  // namespace vyr
