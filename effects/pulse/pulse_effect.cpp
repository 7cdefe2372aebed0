#include "pulse_effect.h"

#include "platform.h"

namespace vyr {

PulseEffect::PulseEffect(const EffectSetup& setup, PulseKey key, int alphaModeParam, int amountParam)
    : Effect(setup),
      fKey(key),
      fAlphaModeParam(alphaModeParam),
      fAmountParam(amountParam),
      fHeldFrame(newFrameBuffer()),
      fPulseFrame(newFrameBuffer()),
      fLumaPlane(key == PulseKey::Luma ? pixelCount() : 0),
      fPulseTable(pulseTable()),
      fSelectSpan(pickPath<PulseSpanSelector>(pulseSpanGeneric, VYR_SSE41(pulseSpanSse41))) {
    for (int b = 0; b < (key == PulseKey::Luma ? 1 : 4); ++b) fPhase[b] = ZeroedArray<int32_t>(pixelCount());
}

void PulseEffect::render(const FrameView& f) {
    const AlphaMode mode = alphaModeOf(scaled(fAlphaModeParam));
    PulseWork work{.input = f.in, .luma = fLumaPlane.get(), .held = fHeldFrame.get(), .effect = fPulseFrame.get(),
                   .phase = {fPhase[0].get(), fPhase[1].get(), fPhase[2].get(), fPhase[3].get()}, .band = {},
                   .table = fPulseTable};
    bands(work.band);
    const PulseSpan span = fSelectSpan(fKey, f.channels, mode);
    const auto pixels = pass(int64_t(f.pixels()), [&](int64_t i0, int64_t i1) {
        if (span) span(work, size_t(i0), size_t(i1));
    });
    const auto mix = fMixer.pass(f.out, f.in, fPulseFrame.get(), f, scaled(fAmountParam), keepsInputAlpha(mode));
    if (fKey == PulseKey::Luma)
        runPasses(fLuma.pass(f.in, fLumaPlane.get(), f), pixels, mix);
    else
        runPasses(pixels, mix);
}

}  // namespace vyr
