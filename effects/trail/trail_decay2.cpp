#include "trail_decay2.h"

namespace vyr {

TrailParams TrailDecay2::trailParams() const {
    // Byte b (B, G, R, A) reads the parameter at this offset within each family.
    constexpr int kFamilyOffset[4] = {2, 1, 0, 3};
    TrailParams p;
    for (int b = 0; b < 4; ++b) {
        const int o = kFamilyOffset[b];
        p.byte[b] = makeTrailChannel(scaled(kRangeRed + o), scaled(kLifeFadeRed + o),
                                     inputMixInvOf(scaled(kInpMixRed + o)), scaled(kFrontRed + o),
                                     scaled(kBackRed + o));
    }
    return p;
}

}  // namespace vyr
