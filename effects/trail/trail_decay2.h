// VyrTrailDecay2: every byte is compared with the same byte of the previous
// frame and has its own threshold, fade, mix, front and back value.
#pragma once

#include "trail_effect.h"

namespace vyr {

class TrailDecay2 final : public TrailEffect {
public:
    // Five families of four parameters, each in the order Red, Green, Blue, Alpha.
    enum Param {
        kRangeRed, kRangeGreen, kRangeBlue, kRangeAlpha,
        kLifeFadeRed, kLifeFadeGreen, kLifeFadeBlue, kLifeFadeAlpha,
        kInpMixRed, kInpMixGreen, kInpMixBlue, kInpMixAlpha,
        kFrontRed, kFrontGreen, kFrontBlue, kFrontAlpha,
        kBackRed, kBackGreen, kBackBlue, kBackAlpha,
        kAlphaMode, kAmount, kParamCount
    };

    TrailDecay2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
        : TrailEffect(descriptor, videoInfo, TrailKey::Byte, kAlphaMode, kAmount) {}

private:
    TrailParams trailParams() const override;
};

}  // namespace vyr
