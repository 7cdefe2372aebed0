// VyrMirrorSelf1: the input as a reflection map of itself, by each pixel's
// summed brightness, with feedback: the effect image keeps fading echoes of
// earlier frames.
#pragma once

#include "mirror_effect.h"

namespace vyr {

class MirrorSelf1 : public MirrorEffect {
public:
    enum Param { kAmount, kZoom, kFeedback, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kAmount, "FX Amount", 0.8f, scale(255)},
        {kZoom, "Zoom", 0.5f, scale(1024)},
        {kFeedback, "Feedback", 0.0f, scale(255)},
    };

    explicit MirrorSelf1(const EffectSetup& setup);

    void render(const FrameView& f) override;

private:
    using SpanFn = void (*)(const uint8_t* p, const uint8_t* in, const size_t* source, uint8_t* e, int count,
                            int32_t inverse, int32_t feedback);
    // The pixel rule's paths for 3- and 4-byte pixels, chosen once.
    const SpanFn fSpan3, fSpan4;
};

// One pixel of the effect image e, from the pixel's input p and its reflected
// pixel q: a step from q toward p by `inverse` (255 - amount), then toward the
// previous e by `feedback`. 24-bit red takes the two steps in the other order.
template <int Ch>
inline void mirrorSelfPixel(const uint8_t* p, const uint8_t* q, uint8_t* e, int32_t inverse, int32_t feedback) {
    constexpr int kInOrder = Ch == 4 ? 4 : 2;
    for (int c = 0; c < kInOrder; ++c) e[c] = uint8_t(stepToward(stepToward(q[c], p[c], inverse), e[c], feedback));
    if constexpr (Ch == 3) e[2] = uint8_t(stepToward(stepToward(q[2], e[2], feedback), p[2], inverse));
}

// The pixels of one span: p and e at its first pixel, q of pixel i at in + source[i] * Ch.
template <int Ch>
void mirrorSelfSpanGeneric(const uint8_t* p, const uint8_t* in, const size_t* source, uint8_t* e, int count,
                           int32_t inverse, int32_t feedback) {
    for (int i = 0; i < count; ++i) {
        prefetchSource<Ch>(in, source, i, count);
        mirrorSelfPixel<Ch>(p + i * Ch, in + source[i] * Ch, e + i * Ch, inverse, feedback);
    }
}

// The same in 16-bit lanes, four pixels at a time: the same bytes for weights
// of 0..255, which every finite parameter gives.
template <int Ch>
__attribute__((target("sse4.1"))) void mirrorSelfSpanSse41(const uint8_t* p, const uint8_t* in, const size_t* source,
                                                            uint8_t* e, int count, int32_t inverse, int32_t feedback);

}  // namespace vyr
