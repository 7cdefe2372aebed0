// VyrBeamPulse1: pixels whose luma lies in a range are held and pulse after
// they leave it, one counter per pixel.
#pragma once

#include "alpha_mode.h"
#include "pulse_effect.h"

namespace vyr {

class BeamPulse1 final : public PulseEffect {
public:
    enum Param { kRangeMin, kRangeMax, kFade, kLength, kAlphaMode, kAmount, kParamCount };

    BeamPulse1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
    uint32_t processFrameMulti(FrameData* pFrameData) override;

    // The counters, read by tests.
    const ZeroedArray<int32_t>& phase() const { return fPhase; }

private:
    ZeroedArray<uint8_t> fLumaPlane;
    ZeroedArray<int32_t> fPhase;
};

}  // namespace vyr
