// What the aura effects share: the key mask and each aura's planes, the
// passes that fill them, and the integers of the key parameters.
#pragma once

#include "aura.h"
#include "box_blur.h"
#include "effect.h"

namespace vyr {

class AuraEffect : public Effect {
protected:
    // auras: 1 or 2, each with its row-blurred and glow planes.
    AuraEffect(const EffectSetup& setup, int auras);

    // A parameter's integer by its row's scaling, 0..max. Only a NaN value
    // gives another, and it counts as 0.
    int32_t integer(int id, int32_t max) const { return inRange(scaled(id), max); }
    static int32_t inRange(int32_t v, int32_t max) { return v >= 0 && v <= max ? v : 0; }

    // The key colour and threshold from their four parameters.
    ColourKey colourKey(int red, int green, int blue, int similarity) const;

    // Every row keyed into fMask, and each aura's rows of fMask blurred along
    // the row into its fBlurH with its radius, one row after the other.
    auto keyPass(const FrameView& f, const ColourKey& key, int32_t radius1, int32_t radius2 = 0) const {
        return pass(
            f.height,
            [this, f, key, radius1, radius2](int64_t y0, int64_t y1) { keyRows(f, key, {radius1, radius2}, y0, y1); },
            f.width);
    }

    // Each aura's fBlurH blurred down the columns into its fGlow, the walks of
    // both auras side by side over each band of columns.
    auto glowPass(int32_t radius1, int32_t radius2 = 0) const {
        return pass(
            fBlur.columnUnits(),
            [this, radius1, radius2](int64_t u0, int64_t u1) { glowColumns(radius1, radius2, u0, u1); },
            int64_t(BoxBlur::kColumnUnit) * fBlur.height() * fAuras);
    }

    // output(i, n) for the n pixels from pixel i on, over the frame.
    template <class Output>
    static auto outputPass(const FrameView& f, Output output) {
        return pass(int64_t(f.pixels()), [output](int64_t i0, int64_t i1) { output(size_t(i0), size_t(i1 - i0)); });
    }

    const int fAuras;
    FrameBuffer fMask;      // 0 space, 255 object
    FrameBuffer fBlurH[2];  // the mask blurred along the rows, per aura
    FrameBuffer fGlow[2];   // and down the columns: the glow source
    const BoxBlur fBlur;
    const AuraRows& fRows;

private:
    struct Radii {
        int32_t aura[2];
    };
    void keyRows(const FrameView& f, const ColourKey& key, Radii radii, int64_t y0, int64_t y1) const;
    void glowColumns(int32_t radius1, int32_t radius2, int64_t u0, int64_t u1) const;
};

}  // namespace vyr
