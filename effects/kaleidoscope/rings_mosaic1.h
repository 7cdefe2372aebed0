// VyrRingsMosaic1: one angle shift for every pixel, no ring parity, no row
// shifts; the output is the mapped frame.
#pragma once

#include "ring_mosaic.h"

namespace vyr {

class RingsMosaic1 : public RingMosaicEffect {
public:
    enum Param { kTiles, kAngle, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kTiles, "Nr Of Tiles", 0.2f, kUnscaled},
        {kAngle, "Angle Offset", 0.5f, kUnscaled},
    };

    explicit RingsMosaic1(const EffectSetup& setup)
        : RingMosaicEffect(setup, {.twoAngleShifts = false, .sectorRowShifts = false, .forkMinRows = 0}) {}

private:
    RingTileValues values() const override { return {value(kTiles), value(kAngle), value(kAngle), 0.0f, 0.0f}; }
};

}  // namespace vyr
