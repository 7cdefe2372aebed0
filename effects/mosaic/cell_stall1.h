// VyrCellStall1: the last 32 input frames are kept in a ring, and the output
// is a grid of tiles, each the whole frame scaled down, taken from a ring
// position that a sine of the tile's distance from the grid centre chooses.
// The tile image persists; each new tile picture is blended over it by
// "Feed Blend".
#pragma once

#include <array>

#include "buffer.h"
#include "effect.h"
#include "tiles.h"

namespace vyr {

class CellStall1 : public Effect {
public:
    enum Param { kFeedBlend, kCountX, kCountY, kDelay, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kFeedBlend, "Feed Blend", 0.0f, scaleDouble(256.0)},
        {kCountX, "Count X", 0.5f, scaleDouble(14.0)},  // plus 2 tile columns
        {kCountY, "Count Y", 0.5f, scaleDouble(14.0)},  // plus 2 tile rows
        {kDelay, "Delay", 0.5f, scaleDouble(4096.0)},
    };
    static constexpr int kMaxTiles = 16;

    // Throws std::length_error for a format outside the tile arithmetic.
    explicit CellStall1(const EffectSetup& setup);
    void render(const FrameView& f) override;
    void paramsChanged() override;

    // "Count X" or "Count Y" as a tile count, 2..16; NaN counts as 0.
    static int32_t tileCountOf(int32_t scaled) { return scaled >= 0 && scaled <= kMaxTiles - 2 ? scaled + 2 : 2; }

protected:
    // A band of rows of the tile image, each row blended by the tiles that
    // cover it in visiting order and then copied to the output.
    void tileRows(int64_t y0, int64_t y1, const std::array<const uint8_t*, kMaxTiles * kMaxTiles>& source,
                  int32_t weight, uint8_t* out) const;

    FrameBuffer fEffectFrame;  // the tile image, kept between frames
    std::array<FrameBuffer, kRingEntries> fDelayRing;
    int32_t fRingSlot = 0;  // 0..31

    // From the parameters: the grid, each tile's offset, the source byte offset of every tile column.
    TileGrid fGrid{};
    std::array<int32_t, kMaxTiles * kMaxTiles> fTileOffset{};
    ZeroedArray<uint32_t> fSourceOffset;
};

}  // namespace vyr
