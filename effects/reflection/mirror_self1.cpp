/*
 * Renders the self-mirror effect: each frame picks the SSE4.1 or generic span rule, then per row
 * maps every pixel's summed brightness to a source pixel and steps the effect image from it toward
 * the input and the previous effect.
 */
#include "mirror_self1.h"

#include "platform.h"

namespace vyr {

// Each span path is picked once here; render falls back to the generic path for frames whose
// weights leave 0..255.
MirrorSelf1::MirrorSelf1(const EffectSetup& setup)
    : MirrorEffect(setup, PhaseLimit::Modulo),
      fSpan3(pickPath<SpanFn>(mirrorSelfSpanGeneric<3>, VYR_SSE41(mirrorSelfSpanSse41<3>))),
      fSpan4(pickPath<SpanFn>(mirrorSelfSpanGeneric<4>, VYR_SSE41(mirrorSelfSpanSse41<4>))) {}

void MirrorSelf1::render(const FrameView& f) {
    const int32_t amount = scaled(kAmount);
    // The weight toward the input: an amount of 204 gives 51.
    const int32_t inverse = wrapSub(255, amount);
    const int32_t zoom = scaled(kZoom);
    const int32_t feedback = scaled(kFeedback);
    // Weights outside 0..255 (a NaN parameter) wrap in 32 bits: the generic path serves them.
    const bool byteWeights = inverse >= 0 && inverse <= 255 && feedback >= 0 && feedback <= 255;
    const SpanFn span3 = byteWeights ? fSpan3 : mirrorSelfSpanGeneric<3>;
    const SpanFn span4 = byteWeights ? fSpan4 : mirrorSelfSpanGeneric<4>;
    renderRows(f, amount, [&]<int Ch>(int64_t y) {
        // One entry per summed brightness, 0..765; mapRow fills it only when the row is wider than
        // that.
        size_t rowSources[kSummedBrightnesses];
        const ReflectionRow row = mapRow(y, zoom, rowSources);
        const size_t rowStart = size_t(y) * size_t(f.width);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const uint8_t* p = f.in + (rowStart + size_t(x0)) * Ch;
            uint8_t* e = fEffectFrame.get() + (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[kReflectionSpan];
            // These sums, not byte values, key the map for each pixel.
            for (int i = 0; i < count; ++i) b[i] = brightnessOf(p + i * Ch);
            fMap.sources(row, x0, b, zoom, count, source);
            (Ch == 4 ? span4 : span3)(p, f.in, source, e, count, inverse, feedback);
        });
    });
}

}  // namespace vyr
