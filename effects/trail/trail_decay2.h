// VyrTrailDecay2: every byte is compared with the same byte of the previous
// frame and has its own threshold, fade, mix, front and back value.
#pragma once

#include "plug_obj.h"
#include "trail.h"

namespace vyr {

class TrailDecay2 final : public PlugObj {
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

    TrailDecay2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
    uint32_t processFrameMulti(FrameData* pFrameData) override;

    // Effect state, read by tests.
    const FrameBuffer& prevFrame() const { return fPrevFrame; }
    const FrameBuffer& trailFrame() const { return fTrailFrame; }

private:
    TrailParams trailParams() const;

    FrameBuffer fPrevFrame;
    FrameBuffer fTrailFrame;
};

}  // namespace vyr
