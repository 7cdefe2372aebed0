#include "trail_effect.h"

#include "platform.h"

namespace vyr {

TrailEffect::TrailEffect(const EffectSetup& setup, TrailKey key, int alphaModeParam, int amountParam,
                         const TrailLimits& limits)
    : Effect(setup),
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
    const size_t ch = size_t(f.channels);
    runPasses(pass(int64_t(f.pixels()),
                   [&](int64_t i0, int64_t i1) {
                       const size_t at = size_t(i0) * ch;
                       if (span) span(f.in + at, fPrevFrame.get() + at, fTrailFrame.get() + at, size_t(i1 - i0), p);
                   }),
              // Every pixel compared against the previous frame before it is replaced.
              copyPass(fPrevFrame.get(), f.in, f.frameBytes()),
              fMixer.pass(f.out, f.in, fTrailFrame.get(), f, scaled(fAmountParam)));
}

}  // namespace vyr
