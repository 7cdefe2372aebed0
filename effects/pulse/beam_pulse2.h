// VyrBeamPulse2: every byte of a pixel is keyed on its own value, with its own
// range, fade, length and counter, so each channel pulses on its own.
#pragma once

#include "alpha_mode.h"
#include "pulse_effect.h"

namespace vyr {

class BeamPulse2 final : public PulseEffect {
public:
    // Four parameters per kind, in the order R, G, B, A.
    enum Param {
        kRangeMinR, kRangeMinG, kRangeMinB, kRangeMinA,
        kRangeMaxR, kRangeMaxG, kRangeMaxB, kRangeMaxA,
        kFadeR, kFadeG, kFadeB, kFadeA,
        kLengthR, kLengthG, kLengthB, kLengthA,
        kAlphaMode, kAmount, kParamCount
    };

    BeamPulse2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
    uint32_t processFrameMulti(FrameData* pFrameData) override;

    // The counters of byte 0 (blue) to 3 (alpha), read by tests.
    const ZeroedArray<int32_t>& phase(int byte) const {
        const ZeroedArray<int32_t>* counters[] = {&fPhaseB, &fPhaseG, &fPhaseR, &fPhaseA};
        return *counters[byte];
    }

private:
    ZeroedArray<int32_t> fPhaseB;
    ZeroedArray<int32_t> fPhaseG;
    ZeroedArray<int32_t> fPhaseR;
    ZeroedArray<int32_t> fPhaseA;
};

}  // namespace vyr
