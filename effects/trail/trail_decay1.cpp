#include "trail_decay1.h"

namespace vyr {

TrailParams TrailDecay1::trailParams() const {
    // Bytes B, G, R, A share threshold, fade and mix; front and back are per byte.
    constexpr Param kFront[4] = {kFrontBlue, kFrontGreen, kFrontRed, kFrontAlpha};
    constexpr Param kBack[4] = {kBackBlue, kBackGreen, kBackRed, kBackAlpha};
    const int32_t threshold = scaled(kDetectRange);
    const int32_t fade = scaled(kLifeFade);
    const int32_t mixInv = inputMixInvOf(scaled(kInputMix));
    TrailParams p;
    for (int b = 0; b < 4; ++b) p.byte[b] = makeTrailChannel(threshold, fade, mixInv, scaled(kFront[b]), scaled(kBack[b]));
    return p;
}

}  // namespace vyr
