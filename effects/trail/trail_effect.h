// What both trail effects do with a frame: the trail rules over every pixel,
// keyed as the effect says, the input kept as the previous frame, and the
// trail mixed into the output by "FX Amount".
#pragma once

#include "blend.h"
#include "effect.h"
#include "trail.h"

namespace vyr {

class TrailEffect : public Effect {
public:
    void render(const FrameView& f) final;

protected:
    TrailEffect(const EffectSetup& setup, TrailKey key, int alphaModeParam, int amountParam, const TrailLimits& limits);

    // The integers of bytes 0 to 3 for this frame's parameters.
    virtual TrailParams trailParams() const = 0;

    const TrailKey fKey;
    const int fAlphaModeParam;
    const int fAmountParam;
    const TrailLimits fLimits;
    FrameBuffer fPrevFrame;
    FrameBuffer fTrailFrame;
    const TrailSpanSelector fSelectSpan;
    const Mixer fMixer;
};

}  // namespace vyr
