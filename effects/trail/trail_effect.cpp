#include "trail_effect.h"

#include <cstring>

#include "platform.h"

namespace vyr {

TrailEffect::TrailEffect(const EffectSetup& setup, TrailKey key, int alphaModeParam, int amountParam,
                         const TrailLimits& limits)
    : Effect(setup, {.inPlace = true}),
      fKey(key),
      fAlphaModeParam(alphaModeParam),
      fAmountParam(amountParam),
      fLimits(limits),
      fPrevFrame(newFrameBuffer()),
      fTrailFrame(newFrameBuffer()),
      fSelectSpan(pickPath<TrailSpanSelector>(trailSpanGeneric, VYR_SSE41(trailSpanSse41))) {}

void TrailEffect::render(const FrameView& f) {
    const TrailParams p = trailParams();
    const AlphaMode mode = alphaModeOf(scaled(fAlphaModeParam));
    // NaN parameters leave the lanes' range: the generic path serves them.
    const TrailSpan span = fitsSse41Lanes(p, fLimits) ? fSelectSpan(fKey, f.channels, mode)
                                                       : trailSpanGeneric(fKey, f.channels, mode);
    const auto mix = fMixer.rows(f.out, f.in, fTrailFrame.get(), f, scaled(fAmountParam));
    // Every step reads the input only at its own pixels: one pass over the frame.
    runPasses(pass(
        f.height,
        [&](int64_t y0, int64_t y1) {
            const size_t at = size_t(y0) * f.rowBytes(), bytes = size_t(y1 - y0) * f.rowBytes();
            if (span) span(f.in + at, fPrevFrame.get() + at, fTrailFrame.get() + at, size_t(y1 - y0) * size_t(f.width), p);
            // Each pixel compared against the previous frame before it is replaced.
            std::memcpy(fPrevFrame.get() + at, f.in + at, bytes);
            mix(y0, y1);
        },
        f.width));
}

}  // namespace vyr
