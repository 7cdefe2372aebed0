// VyrRingsMosaic3: the angle shift follows the parity of the ring and a row
// shift the parity of the sector; the mapped frame is mixed with the input
// by "FX Amount".
#pragma once

#include "blend.h"
#include "ring_mosaic.h"

namespace vyr {

class RingsMosaic3 : public RingMosaicEffect {
public:
    enum Param { kTiles, kAngle1, kAngle2, kOffsetY1, kOffsetY2, kAmount, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kTiles, "Number of Tiles", 0.2f, kUnscaled},
        {kAngle1, "Angle Offset 1", 0.2f, kUnscaled},
        {kAngle2, "Angle Offset 2", 0.8f, kUnscaled},
        {kOffsetY1, "Offset Y1", 0.2f, kUnscaled},
        {kOffsetY2, "Offset Y2", 0.8f, kUnscaled},
        {kAmount, "FX Amount", 1.0f, scale(255)},
    };

    explicit RingsMosaic3(const EffectSetup& setup);
    void render(const FrameView& f) override;

private:
    RingTileValues values() const override {
        return {value(kTiles), value(kAngle1), value(kAngle2), value(kOffsetY1), value(kOffsetY2)};
    }

    FrameBuffer fEffectFrame;
    const Mixer fMixer;
};

}  // namespace vyr
