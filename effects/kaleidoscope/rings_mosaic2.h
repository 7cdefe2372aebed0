// VyrRingsMosaic2: the angle shift follows the parity of the ring, no row
// shifts; the output is the mapped frame.
#pragma once

#include "ring_mosaic.h"

namespace vyr {

class RingsMosaic2 : public RingMosaicEffect {
public:
    enum Param { kTiles, kAngle1, kAngle2, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kTiles, "Number of Tiles", 0.2f, kUnscaled},
        {kAngle1, "Angle Offset 1", 0.2f, kUnscaled},
        {kAngle2, "Angle Offset 2", 0.8f, kUnscaled},
    };

    explicit RingsMosaic2(const EffectSetup& setup)
        : RingMosaicEffect(setup, {.twoAngleShifts = true, .sectorRowShifts = false, .forkMinRows = 16}) {}

private:
    RingTileValues values() const override { return {value(kTiles), value(kAngle1), value(kAngle2), 0.0f, 0.0f}; }
};

}  // namespace vyr
