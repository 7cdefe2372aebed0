// The pixel rules of the colour-key aura effects: the key that splits a frame
// into space and objects, the glow level of a blurred key byte, and the
// output rules that colour the space with one aura or two.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vyr {

// Mask bytes of the key.
constexpr uint8_t kSpace = 0;
constexpr uint8_t kObject = 255;

// The background colour and how near a pixel must lie to it to be space.
struct ColourKey {
    int32_t b, g, r;    // 0..255, compared with bytes 0, 1 and 2
    int32_t threshold;  // 0..128, the largest distance per channel that is still space; below 0, none is
};

// Each colour byte is tested on its own, the threshold included; byte 3 takes no part.
inline uint8_t keyOf(const uint8_t* pixel, const ColourKey& k) {
    const auto near = [&](int32_t v, int32_t key) { return (v > key ? v - key : key - v) <= k.threshold; };
    return near(pixel[0], k.b) && near(pixel[1], k.g) && near(pixel[2], k.r) ? kSpace : kObject;
}

// A blurred key byte through the gain (0..4096, 8.8 fixed point), limited to 0..255.
inline int32_t glowLevel(int32_t glow, int32_t gain) { return std::min((glow * gain) >> 8, 255); }

// One aura (VyrHalo1): object bytes are pulled toward the key colour by
// blendIn / 256; space shows the glow colour at the glow level, which is
// also added to the alpha byte.
struct HaloLook {
    int32_t key[3];     // B, G, R: 0..255
    int32_t blendIn;    // 0..255
    int32_t gain;       // 0..4096
    int32_t colour[3];  // B, G, R: 0..255
};

// Two auras (VyrHalo3): aura 1 over aura 2, aura 1's level as its opacity;
// the mean of the two levels is added to the alpha byte. Objects stay as they are.
struct TwoHaloLook {
    int32_t gain[2];       // 0..4096 each
    int32_t colour[2][3];  // B, G, R of each aura: 0..255
};

// v + ((k - v) * blendIn >> 8), rounded toward minus infinity: it stays between v and k.
inline uint8_t pulledToward(int32_t v, int32_t k, int32_t blendIn) { return uint8_t(v + (((k - v) * blendIn) >> 8)); }

inline uint8_t withGlow(int32_t alpha, int32_t level) { return uint8_t(std::min(alpha + level, 255)); }

template <int Ch>
inline void haloPixel(const uint8_t* in, uint8_t mask, uint8_t glow, uint8_t* out, const HaloLook& look) {
    uint8_t v[Ch];
    std::copy(in, in + Ch, v);  // in and out may be one buffer
    if (mask == kObject) {
        for (int c = 0; c < 3; ++c) out[c] = pulledToward(v[c], look.key[c], look.blendIn);
        if constexpr (Ch == 4) out[3] = v[3];
        return;
    }
    const int32_t level = glowLevel(glow, look.gain);
    for (int c = 0; c < 3; ++c) out[c] = uint8_t((look.colour[c] * level) >> 8);
    if constexpr (Ch == 4) out[3] = withGlow(v[3], level);
}

template <int Ch>
inline void twoHaloPixel(const uint8_t* in, uint8_t mask, uint8_t glow1, uint8_t glow2, uint8_t* out,
                         const TwoHaloLook& look) {
    uint8_t v[Ch];
    std::copy(in, in + Ch, v);
    if (mask == kObject) {
        std::copy(v, v + Ch, out);
        return;
    }
    const int32_t g1 = glowLevel(glow1, look.gain[0]), g2 = glowLevel(glow2, look.gain[1]);
    const int32_t w = 255 - g1;
    for (int c = 0; c < 3; ++c) {
        const int32_t t1 = (look.colour[0][c] * g1) >> 8, t2 = (look.colour[1][c] * g2) >> 8;
        out[c] = uint8_t(std::clamp(t1 + (((t2 - t1) * w) >> 8), 0, 255));
    }
    if constexpr (Ch == 4) out[3] = withGlow(v[3], (g1 + g2) >> 1);
}

// body.template operator()<Ch>() for 3- or 4-byte pixels; nothing for any other size.
template <class Body>
void byChannels(int channels, Body&& body) {
    if (channels == 3) body.template operator()<3>();
    if (channels == 4) body.template operator()<4>();
}

// The rules over runs of consecutive pixels of 3 or 4 bytes; the mask and
// glow planes hold one byte per pixel. in and out may be the same buffer.
struct AuraRows {
    void (*key)(const uint8_t* in, uint8_t* mask, size_t pixels, int channels, const ColourKey& key);
    void (*halo)(const uint8_t* in, const uint8_t* mask, const uint8_t* glow, uint8_t* out, size_t pixels,
                 int channels, const HaloLook& look);
    void (*twoHalo)(const uint8_t* in, const uint8_t* mask, const uint8_t* glow1, const uint8_t* glow2, uint8_t* out,
                    size_t pixels, int channels, const TwoHaloLook& look);
};

// Both paths give the same bytes; the SSE4.1 one takes sixteen pixels at a
// time and leaves the rest to the generic one.
extern const AuraRows kAuraRowsGeneric;
extern const AuraRows kAuraRowsSse41;

// The path for this processor and build.
const AuraRows& auraRows();

}  // namespace vyr
