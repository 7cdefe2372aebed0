// VyrTrailDecay1: pixels whose grey level changed since the previous frame
// are stamped in a front colour; the rest of the trail fades toward a back
// colour.
#pragma once

#include "plug_obj.h"
#include "trail.h"

namespace vyr {

class TrailDecay1 final : public PlugObj {
public:
    enum Param {
        kDetectRange, kLifeFade, kInputMix,
        kFrontRed, kFrontGreen, kFrontBlue,
        kBackRed, kBackGreen, kBackBlue,
        kFrontAlpha, kBackAlpha, kAlphaMode, kAmount, kParamCount
    };

    TrailDecay1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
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
