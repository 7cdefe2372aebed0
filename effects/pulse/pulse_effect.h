// What both pulse effects keep and do with a frame: the held colours, the
// effect image and the counters; the pulse rule over every pixel, keyed as
// the effect says; the effect image mixed into the output by "FX Amount".
#pragma once

#include "blend.h"
#include "effect.h"
#include "gray.h"
#include "pulse.h"

namespace vyr {

class PulseEffect : public Effect {
public:
    void render(const FrameView& f) final;

protected:
    PulseEffect(const EffectSetup& setup, PulseKey key, int alphaModeParam, int amountParam);

    // The bands of bytes 0 to 3 (B, G, R, A; by luma only the first) for this
    // frame's parameters.
    virtual void bands(PulseBand (&band)[4]) const = 0;
    // Whether the output keeps the input's byte 3 (else 255) in this mode.
    virtual bool keepsInputAlpha(AlphaMode) const { return true; }

    const PulseKey fKey;
    const int fAlphaModeParam;
    const int fAmountParam;
    FrameBuffer fHeldFrame;
    FrameBuffer fPulseFrame;
    ZeroedArray<uint8_t> fLumaPlane;  // by luma only
    ZeroedArray<int32_t> fPhase[4];   // the counters of bytes 0 to 3; by luma only the first
    const int32_t* const fPulseTable;
    const PulseSpanSelector fSelectSpan;
    const LumaConverter fLuma;
    const Mixer fMixer;
};

}  // namespace vyr
