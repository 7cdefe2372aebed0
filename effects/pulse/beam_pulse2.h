// VyrBeamPulse2: every byte of a pixel is keyed on its own value, with its own
// range, fade, length and counter, so each channel pulses on its own.
#pragma once

#include "pulse_effect.h"

namespace vyr {

class BeamPulse2 : public PulseEffect {
public:
    // Four parameters per kind, in the order R, G, B, A.
    enum Param {
        kRangeMinR, kRangeMinG, kRangeMinB, kRangeMinA,
        kRangeMaxR, kRangeMaxG, kRangeMaxB, kRangeMaxA,
        kFadeR, kFadeG, kFadeB, kFadeA,
        kLengthR, kLengthG, kLengthB, kLengthA,
        kAlphaMode, kAmount, kParamCount
    };
    static constexpr ParamConst kParams[] = {
        {kRangeMinR, "Range Min R", 0.5f, scale(255)}, {kRangeMinG, "Range Min G", 0.5f, scale(255)},
        {kRangeMinB, "Range Min B", 0.5f, scale(255)}, {kRangeMinA, "Range Min A", 0.5f, scale(255)},
        {kRangeMaxR, "Range Max R", 1.0f, scale(255)}, {kRangeMaxG, "Range Max G", 1.0f, scale(255)},
        {kRangeMaxB, "Range Max B", 1.0f, scale(255)}, {kRangeMaxA, "Range Max A", 1.0f, scale(255)},
        {kFadeR, "Fade R", 0.25f, scale(255)},         {kFadeG, "Fade G", 0.25f, scale(255)},
        {kFadeB, "Fade B", 0.25f, scale(255)},         {kFadeA, "Fade A", 0.25f, scale(255)},
        {kLengthR, "Length R", 1.0f, scale(255)},      {kLengthG, "Length G", 1.0f, scale(255)},
        {kLengthB, "Length B", 1.0f, scale(255)},      {kLengthA, "Length A", 1.0f, scale(255)},
        {kAlphaMode, "Alpha Mode", 0.75f, scale(2)},   {kAmount, "FX Amount", 1.0f, scale(255)},
    };

    explicit BeamPulse2(const EffectSetup& setup) : PulseEffect(setup, PulseKey::Byte, kAlphaMode, kAmount) {}

private:
    void bands(PulseBand (&band)[4]) const override {
        // Byte b's band: its colour's column of each parameter kind.
        constexpr int kColumnOfByte[4] = {2, 1, 0, 3};  // B, G, R, A
        for (int b = 0; b < 4; ++b) {
            const int k = kColumnOfByte[b];
            band[b] = {scaled(kRangeMinR + k), scaled(kRangeMaxR + k), scaled(kFadeR + k), scaled(kLengthR + k)};
        }
    }
};

}  // namespace vyr
