#include "trail_decay2.h"

namespace vyr {

TrailParams TrailDecay2::trailParams() const {
    // Byte b (B, G, R, A) reads the parameter at this offset within each family.
    constexpr int kFamilyOffset[4] = {2, 1, 0, 3};
    TrailParams p;
    for (int b = 0; b < 4; ++b) {
        const int o = kFamilyOffset[b];
        p.byte[b] = makeTrailChannel(scaled(kRangeRed + o, 32), scaled(kLifeFadeRed + o, 64),
                                     inputMixInvOf(scaled(kInpMixRed + o, 255)), scaled(kFrontRed + o, 255),
                                     scaled(kBackRed + o, 255));
    }
    return p;
}

}  // namespace vyr
