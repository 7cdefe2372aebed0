// VyrMirrorTints1: each colour byte of the input is a reflection map of its
// own, with its own zoom, so blue, green and red come apart in fringes.
#pragma once

#include "mirror_effect.h"

namespace vyr {

class MirrorTints1 : public MirrorEffect {
public:
    enum Param { kAmount, kZoomRed, kZoomGreen, kZoomBlue, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kAmount, "FX Amount", 0.8f, scale(255)},
        {kZoomRed, "Zoom Red", 0.3f, scale(512)},
        {kZoomGreen, "Zoom Green", 0.37f, scale(512)},
        {kZoomBlue, "Zoom Blue", 0.48f, scale(512)},
    };

    explicit MirrorTints1(const EffectSetup& setup) : MirrorEffect(setup, PhaseLimit::Clamp) {}

    void render(const FrameView& f) override;
};

}  // namespace vyr
