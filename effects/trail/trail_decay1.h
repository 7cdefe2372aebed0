// VyrTrailDecay1: pixels whose grey level changed since the previous frame
// are stamped in a front colour; the rest of the trail fades toward a back
// colour.
#pragma once

#include "trail_effect.h"

namespace vyr {

class TrailDecay1 final : public TrailEffect {
public:
    enum Param {
        kDetectRange, kLifeFade, kInputMix,
        kFrontRed, kFrontGreen, kFrontBlue,
        kBackRed, kBackGreen, kBackBlue,
        kFrontAlpha, kBackAlpha, kAlphaMode, kAmount, kParamCount
    };

    TrailDecay1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
        : TrailEffect(descriptor, videoInfo, TrailKey::Grey, kAlphaMode, kAmount) {}

private:
    TrailParams trailParams() const override;
};

}  // namespace vyr
