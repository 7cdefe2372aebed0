// What the three ring-tile effects share: the ring-tile map, rebuilt from the
// parameters when they change, and each frame mapped through it. The output
// is the mapped frame itself unless an effect mixes it with the input.
#pragma once

#include "effect.h"
#include "ring_tiles.h"

namespace vyr {

class RingMosaicEffect : public Effect {
public:
    void paramsChanged() final { fTiles.setValues(values()); }
    void render(const FrameView& f) override { runPasses(fTiles.mapPass(f.in, f.out)); }

protected:
    RingMosaicEffect(const EffectSetup& setup, RingTileVariant variant) : Effect(setup), fTiles(format(), variant) {}

    // This frame's values of the mapping's parameters.
    virtual RingTileValues values() const = 0;

    RingTiles fTiles;
};

}  // namespace vyr
