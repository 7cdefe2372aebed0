/*
 * Each frame turns the parameters into two radii, two gains and two colours, then runs a key pass,
 * a glow pass and an output pass together in one runPasses; the output pass writes both auras over
 * each run of pixels from the object mask and the two glow images.
 */
#include "halo3.h"

namespace vyr {

void Halo3::render(const FrameView& f) {
    const auto adjusted = [&](int id, float factor) { return inRange(scaleParam(value(id), factor), int32_t(factor)); };
    const int32_t r1 = adjusted(kGlow1Adjust, 256), r2 = adjusted(kGlow2Adjust, 256);
    // Each adjust parameter gives its aura's gain at 4096 times, just as it gave the aura's radius
    // at 256 times above.
    const TwoHaloLook look = {
        {adjusted(kGlow1Adjust, 4096), adjusted(kGlow2Adjust, 4096)},
        {{integer(kGlow1Blue, 255), integer(kGlow1Green, 255), integer(kGlow1Red, 255)},
         {integer(kGlow2Blue, 255), integer(kGlow2Green, 255), integer(kGlow2Red, 255)}},
    };
    const size_t ch = size_t(f.channels);
    runPasses(keyPass(f, colourKey(kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity), r1, r2),
              glowPass(r1, r2),
              outputPass(f, [&](size_t i, size_t n) {
                  fRows.twoHalo(f.in + i * ch, fMask.get() + i, fGlow[0].get() + i, fGlow[1].get() + i,
                                f.out + i * ch, n, f.channels, look);
              }));
}

}  // namespace vyr
