/*
 * Derives Halo1's blur radius and output look from its parameters, and renders through renderAura,
 * whose output stage applies the one-aura rule to each run of pixels.
 */
#include "halo1.h"

namespace vyr {

int32_t Halo1::glowRadius() const {
    // For example, Glow Coarse 0.15 and Glow Fine 0 give 38.4, truncated to 38; anything above 288
    // gives 0.
    return inRange(scaleParam(256.0f * value(kGlowCoarse) + 32.0f * value(kGlowFine), 1.0f), kMaxRadius);
}

HaloLook Halo1::haloLook() const {
    const ColourKey key = colourKey(kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity);
    return {{key.b, key.g, key.r},
            integer(kBkgrBlendIn, 255),
            integer(kGlowMul, 4096),
            {integer(kGlowBlue, 255), integer(kGlowGreen, 255), integer(kGlowRed, 255)}};
}

void Halo1::render(const FrameView& f) {
    const HaloLook look = haloLook();
    const size_t ch = size_t(f.channels);
    renderAura(f, [&](size_t i, size_t n) {
        fRows.halo(f.in + i * ch, fMask.get() + i, fGlow[0].get() + i, f.out + i * ch, n, f.channels, look);
    });
}

}  // namespace vyr
