/*
 * Maps the input through the ring tiles into the effect frame and mixes it with the input by "FX
 * Amount", both within one pass over distance rows.
 */
#include "rings_mosaic3.h"

#include <algorithm>

namespace vyr {

RingsMosaic3::RingsMosaic3(const EffectSetup& setup)
    : RingMosaicEffect(setup, {.twoAngleShifts = true, .sectorRowShifts = true, .forkMinRows = 16}),
      fEffectFrame(newFrameBuffer()) {}

void RingsMosaic3::render(const FrameView& f) {
    const auto mix = fMixer.pass(f.out, f.in, fEffectFrame.get(), f, scaled(kAmount));
    // A few rows at a time, mixed while they are still in cache.
    constexpr int64_t kStep = 2;
    runPasses(fTiles.rowPass([&](int64_t dy0, int64_t dy1) {
        for (int64_t dy = dy0; dy < dy1; dy += kStep) {
            const int64_t end = std::min(dy1, dy + kStep);
            fTiles.mapRows(f.in, fEffectFrame.get(), dy, end);
            // Only the output rows that these distance rows have just mapped, below and above the
            // centre, are mixed.
            for (const RowSpan rows : {fTiles.rowsBelow(dy, end), fTiles.rowsAbove(dy, end)})
                mix.body(rows.begin, rows.end);
        }
    }));
}

}  // namespace vyr
