#include "aura_effect.h"

namespace vyr {

// In place: the key pass reads every input pixel before the output pass
// writes any, and the output rules read a pixel before they write it.
AuraEffect::AuraEffect(const EffectSetup& setup, int auras)
    : Effect(setup, {.inPlace = true}), fAuras(auras), fMask(pixelCount()), fBlur(width(), height()), fRows(auraRows()) {
    for (int a = 0; a < fAuras; ++a) {
        fBlurH[a] = FrameBuffer(pixelCount());
        fGlow[a] = FrameBuffer(pixelCount());
    }
}

// A NaN similarity scales to INT32_MIN: no pixel lies that near the key, so
// every pixel is an object. A NaN key colour counts as 0.
ColourKey AuraEffect::colourKey(int red, int green, int blue, int similarity) const {
    return {integer(blue, 255), integer(green, 255), integer(red, 255), scaled(similarity)};
}

void AuraEffect::keyRows(const FrameView& f, const ColourKey& key, Radii radii, int64_t y0, int64_t y1) const {
    const size_t w = size_t(f.width);
    for (int64_t y = y0; y < y1; ++y) {
        fRows.key(f.in + size_t(y) * f.rowBytes(), fMask.get() + size_t(y) * w, w, f.channels, key);
        for (int a = 0; a < fAuras; ++a) fBlur.blurRows(fMask.get(), fBlurH[a].get(), y, y + 1, radii.aura[a]);
    }
}

void AuraEffect::glowColumns(int32_t radius1, int32_t radius2, int64_t u0, int64_t u1) const {
    for (int64_t u = u0; u < u1; ++u) {
        const int64_t x0 = fBlur.unitStart(u), x1 = fBlur.unitStart(u + 1);
        BoxBlur::ColumnWalk aura1(fBlur, fBlurH[0].get(), fGlow[0].get(), x0, x1, radius1);
        if (fAuras == 1) {
            for (int64_t y = 0; y < fBlur.height(); ++y) aura1.nextRow();
            continue;
        }
        BoxBlur::ColumnWalk aura2(fBlur, fBlurH[1].get(), fGlow[1].get(), x0, x1, radius2);
        for (int64_t y = 0; y < fBlur.height(); ++y) {
            aura1.nextRow();
            aura2.nextRow();
        }
    }
}

}  // namespace vyr
