/*
 * Drives the pulse effects. The constructor allocates the held and pulse images, a luma plane only
 * for luma keys, and one counter array per key. render then runs luma for luma keys, the pulse
 * rule and the mix together over each band of rows.
 */
#include "pulse_effect.h"

#include "platform.h"

namespace vyr {

PulseEffect::PulseEffect(const EffectSetup& setup, PulseKey key, int alphaModeParam, int amountParam)
    : Effect(setup, {.inPlace = true}),
      fKey(key),
      fAlphaModeParam(alphaModeParam),
      fAmountParam(amountParam),
      fHeldFrame(newFrameBuffer()),
      fPulseFrame(newFrameBuffer()),
      fLumaPlane(key == PulseKey::Luma ? pixelCount() : 0),
      fPulseTable(pulseTable()),
      fSelectSpan(pickPath<PulseSpanSelector>(pulseSpanGeneric, VYR_SSE41(pulseSpanSse41))) {
    // Luma keys use only fPhase[0]; the other arrays stay empty and unread.
    for (int b = 0; b < (key == PulseKey::Luma ? 1 : 4); ++b) fPhase[b] = ZeroedArray<int32_t>(pixelCount());
}

void PulseEffect::render(const FrameView& f) {
    const AlphaMode mode = alphaModeOf(scaled(fAlphaModeParam));
    PulseWork work{.input = f.in, .luma = fLumaPlane.get(), .held = fHeldFrame.get(), .effect = fPulseFrame.get(),
                   .phase = {fPhase[0].get(), fPhase[1].get(), fPhase[2].get(), fPhase[3].get()}, .band = {},
                   .table = fPulseTable};
    bands(work.band);
    const PulseSpan span = fSelectSpan(fKey, f.channels, mode);
    const auto luma = fLuma.rows(f.in, fLumaPlane.get(), f);
    const auto mix = fMixer.rows(f.out, f.in, fPulseFrame.get(), f, scaled(fAmountParam), keepsInputAlpha(mode));
    // Every step reads the input only at its own pixels: one pass over the frame.
    runPasses(pass(
        f.height,
        [&](int64_t y0, int64_t y1) {
            if (fKey == PulseKey::Luma) luma(y0, y1);
            // Rows [y0, y1) are pixels [y0 * width, y1 * width); a null span skips the rule, but
            // the rows are still mixed.
            if (span) span(work, size_t(y0) * size_t(f.width), size_t(y1) * size_t(f.width));
            mix(y0, y1);
        },
        f.width));
}

}  // namespace vyr
