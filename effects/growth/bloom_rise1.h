// VyrBloomRise1: samples of the kept state that reach a limit brighten their
// eight neighbours, so bright regions creep outward frame after frame. The
// grown image is mixed with the input into the new state by "Input Blend",
// and the state with the input into the output by "FX Amount".
#pragma once

#include "blend.h"
#include "effect.h"
#include "growth.h"

namespace vyr {

class BloomRise1 : public Effect {
public:
    enum Param { kInputBlend, kLimitVal, kLimitAdd, kDecrease, kVoidState, kAlphaMode, kFxAmount, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kInputBlend, "Input Blend", 0.5f, scale(255)},
        {kLimitVal, "Limit Val", 0.6f, scale(255)},
        {kLimitAdd, "Limit Add", 0.05f, scale(255)},
        {kDecrease, "Decrease", 0.4f, scale(65536)},
        {kVoidState, "Void State", 1.0f, kUnscaled},  // on from 0.5
        {kAlphaMode, "Alpha Mode", 0.75f, scale(2)},
        {kFxAmount, "FX Amount", 1.0f, scale(255)},
    };

    explicit BloomRise1(const EffectSetup& setup);
    void render(const FrameView& f) override;

    // This plug-in's numbering: 0 from input, 1 channel, anything else opaque.
    static AlphaMode alphaModeOf(int32_t v) {
        return v == 0 ? AlphaMode::FromInput : v == 1 ? AlphaMode::AsChannel : AlphaMode::Opaque;
    }

protected:
    FrameBuffer fStateFrame;  // kept between frames
    FrameBuffer fGrowFrame;   // the state grown by this frame's pass
    FrameBuffer fSpreadMask;  // per sample: 1 while latched
    bool fMaskClear = true;   // the mask holds only zeros
    Growth fGrowth;
    Mixer fMixer;
};

}  // namespace vyr
