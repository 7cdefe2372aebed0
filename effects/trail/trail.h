// The trail rules shared by the change-trail effects: a byte whose key moved
// by at least a threshold since the previous frame is stamped with a front
// value; every other trail byte fades a step toward a back value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "params.h"
#include "pixel_case.h"
#include "wrap_math.h"

namespace vyr {

// One byte's parameters, with the products of the rules formed once per call.
struct TrailChannel {
    int32_t detectThreshold;
    int32_t fadeStep;
    int32_t inputMixInv;
    int32_t front;
    int32_t back;
    int32_t fadeBack;  // fadeStep * back
    int32_t mixFront;  // inputMixInv * front
};

inline TrailChannel makeTrailChannel(int32_t detectThreshold, int32_t fadeStep, int32_t inputMixInv, int32_t front,
                                     int32_t back) {
    return {detectThreshold, fadeStep, inputMixInv, front, back, wrapMul(fadeStep, back), wrapMul(inputMixInv, front)};
}

// "Input Mix" becomes the weight of the plain front value: 255 - trunc(v * 255).
inline int32_t inputMixInvOf(int32_t scaledMix) { return wrapSub(255, scaledMix); }

// The parameters of bytes 0 to 3 (B, G, R, A).
struct TrailParams {
    TrailChannel byte[4];
};

// Where a byte's key comes from: the grey level of its pixel (one decision
// per pixel) or the byte itself.
enum class TrailKey { Grey, Byte };

inline int32_t changeKey(const uint8_t* pixel) { return (pixel[0] + pixel[1] + pixel[2]) / 3; }

// Equality counts as a change, so threshold 0 stamps every byte.
inline bool isChange(int32_t prevKey, int32_t key, const TrailChannel& c) {
    return (prevKey > key ? prevKey - key : key - prevKey) >= c.detectThreshold;
}

// The front value darkened by the key, then moved back toward it by
// inputMixInv / 256: t + inputMixInv * (front - t) >> 8 with t = key * front >> 8.
inline uint8_t stampChannel(int32_t key, const TrailChannel& c) {
    const int32_t t = wrapMul(key, c.front) >> 8;
    return uint8_t(uint32_t(t) + uint32_t(wrapSub(c.mixFront, wrapMul(c.inputMixInv, t)) >> 8));
}

// A step of fadeStep / 256 from v toward back, rounded toward minus infinity.
inline uint8_t fadeChannel(int32_t v, const TrailChannel& c) {
    return uint8_t(uint32_t(v) + uint32_t(wrapSub(c.fadeBack, wrapMul(c.fadeStep, v)) >> 8));
}

// One pixel of the trail image. Bytes 0 to 2, and byte 3 when alpha is a
// channel, follow the rule; otherwise byte 3 is 255 or the input's.
template <TrailKey Key, int Ch, AlphaMode Mode>
inline void trailPixel(const uint8_t* in, const uint8_t* prev, uint8_t* trail, const TrailParams& p) {
    constexpr int kRuled = Ch == 4 && Mode == AlphaMode::AsChannel ? 4 : 3;
    const int32_t greyIn = Key == TrailKey::Grey ? changeKey(in) : 0;
    const int32_t greyPrev = Key == TrailKey::Grey ? changeKey(prev) : 0;
    for (int b = 0; b < kRuled; ++b) {
        const TrailChannel& c = p.byte[b];
        const int32_t key = Key == TrailKey::Grey ? greyIn : in[b];
        const int32_t prevKey = Key == TrailKey::Grey ? greyPrev : prev[b];
        trail[b] = isChange(prevKey, key, c) ? stampChannel(key, c) : fadeChannel(trail[b], c);
    }
    if constexpr (Ch == 4 && Mode != AlphaMode::AsChannel) trail[3] = Mode == AlphaMode::Opaque ? 255 : in[3];
}

// The rule over a run of consecutive pixels of one case.
using TrailSpan = void (*)(const uint8_t* in, const uint8_t* prev, uint8_t* trail, size_t pixels,
                           const TrailParams& p);

struct TrailGenericPath {
    template <TrailKey Key, int Ch, AlphaMode Mode>
    static void span(const uint8_t* in, const uint8_t* prev, uint8_t* trail, size_t pixels, const TrailParams& p) {
        for (size_t i = 0; i < pixels * Ch; i += Ch) trailPixel<Key, Ch, Mode>(in + i, prev + i, trail + i, p);
    }
};

// A path's span for the case of a frame: 3-byte pixels, or 4-byte pixels in
// one of the alpha modes; null for any other pixel size.
template <class Path>
TrailSpan selectTrailSpan(TrailKey key, int ch, AlphaMode mode) {
    return key == TrailKey::Grey ? spanForCase<TrailSpan, Path, TrailKey::Grey>(ch, mode)
                                 : spanForCase<TrailSpan, Path, TrailKey::Byte>(ch, mode);
}

// The two paths; both give the same bytes. The SSE4.1 one serves only
// parameters that fit its 8- and 16-bit lanes (all but NaN ones).
inline TrailSpan trailSpanGeneric(TrailKey key, int ch, AlphaMode mode) {
    return selectTrailSpan<TrailGenericPath>(key, ch, mode);
}
TrailSpan trailSpanSse41(TrailKey key, int ch, AlphaMode mode);
using TrailSpanSelector = TrailSpan (*)(TrailKey key, int ch, AlphaMode mode);

// The largest threshold, fade step, mix and colour value the SSE4.1 lanes
// hold: the scaled range of each parameter kind, so that every finite
// setting fits and only NaN ones take the generic path.
struct TrailLimits {
    int32_t detectThreshold;
    int32_t fadeStep;
    int32_t inputMixInv;
    int32_t colour;
};
bool fitsSse41Lanes(const TrailParams& p, const TrailLimits& limits);

// Whether parameters within these limits fit the SSE4.1 lanes: the change
// test in 8-bit lanes, fadeStep * (back - v) and the mix products in signed
// 16-bit lanes.
constexpr bool lanesHold(const TrailLimits& l) {
    return l.detectThreshold <= 255 && l.fadeStep * 255 <= 32767 && l.inputMixInv <= 255 && l.colour <= 255;
}

// The limits of a trail effect's parameter kinds, read from its rows.
constexpr TrailLimits trailLimitsOf(const ParamConst& threshold, const ParamConst& fade, const ParamConst& mix,
                                    const ParamConst& colour) {
    return {int32_t(threshold.scaling.factor), int32_t(fade.scaling.factor), int32_t(mix.scaling.factor),
            int32_t(colour.scaling.factor)};
}

}  // namespace vyr
