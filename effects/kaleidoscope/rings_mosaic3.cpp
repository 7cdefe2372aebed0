#include "rings_mosaic3.h"

#include <algorithm>

namespace vyr {

RingsMosaic3::RingsMosaic3(const EffectSetup& setup)
    : RingMosaicEffect(setup, {.twoAngleShifts = true, .sectorRowShifts = true, .forkMinRows = 16}),
      fEffectFrame(newFrameBuffer()) {}

void RingsMosaic3::render(const FrameView& f) {
    const auto mix = fMixer.pass(f.out, f.in, fEffectFrame.get(), f, scaled(kAmount));
    // A few rows at a time, mixed while they are still in cache.
    constexpr int64_t kRowsPerStep = 4;
    runPasses(fTiles.rowPass([&](int64_t y0, int64_t y1) {
        for (int64_t y = y0; y < y1; y += kRowsPerStep) {
            const int64_t end = std::min(y1, y + kRowsPerStep);
            fTiles.mapRows(f.in, fEffectFrame.get(), y, end);
            mix.body(y, end);
        }
    }));
}

}  // namespace vyr
