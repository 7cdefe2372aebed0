// VyrBeamPulse1: pixels whose luma lies in a range are held and pulse after
// they leave it, one counter per pixel.
#pragma once

#include "pulse_effect.h"

namespace vyr {

class BeamPulse1 : public PulseEffect {
public:
    enum Param { kRangeMin, kRangeMax, kFade, kLength, kAlphaMode, kAmount, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kRangeMin, "Range Min", 0.5f, scale(255)},   {kRangeMax, "Range Max", 1.0f, scale(255)},
        {kFade, "Fade", 0.25f, scale(1024)},          {kLength, "Length", 1.0f, scale(65536)},
        {kAlphaMode, "Alpha Mode", 0.75f, scale(2)},  {kAmount, "FX Amount", 1.0f, scale(255)},
    };

    explicit BeamPulse1(const EffectSetup& setup) : PulseEffect(setup, PulseKey::Luma, kAlphaMode, kAmount) {}

private:
    void bands(PulseBand (&band)[4]) const override {
        // One luma key decides for every byte of the pixel.
        band[0] = {scaled(kRangeMin), scaled(kRangeMax), scaled(kFade), scaled(kLength)};
    }
    // Only "Alpha Mode" from input makes the output opaque.
    bool keepsInputAlpha(AlphaMode mode) const override { return mode != AlphaMode::FromInput; }
};

}  // namespace vyr
