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

// The pixels of one span: byte c of pixel i from byte c of in's pixel source[c][i];
// at 32 bits byte 3 stays the pixel's own (p, e at the span's first pixel).
template <int Ch>
inline void mirrorTintsSpan(const uint8_t* p, const uint8_t* in, const size_t* const (&source)[3], uint8_t* e,
                            int count) {
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 3; ++c) {
            prefetchSource<Ch>(in, source[c], i, count);
            e[i * Ch + c] = in[source[c][i] * Ch + size_t(c)];
        }
        if constexpr (Ch == 4) e[i * Ch + 3] = p[i * Ch + 3];
    }
}

}  // namespace vyr
