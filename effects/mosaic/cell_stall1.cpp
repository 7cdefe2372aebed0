/*
 * Keeps recent input frames in a ring and rebuilds the persistent tile image each frame. Each tile
 * samples its ring frame scaled down and blends it over the kept image by "Feed Blend", and each
 * finished row is copied out. render and tileRows read the grid, tile offsets and column byte
 * offsets that paramsChanged builds.
 */
#include "cell_stall1.h"

#include <cstring>
#include <stdexcept>

#include "parallel.h"

namespace vyr {
namespace {

// Refuses a format outside the tile arithmetic before anything is allocated.
const EffectSetup& checked(const EffectSetup& setup) {
    // Runs inside the Effect initializer, so a bad format throws before any frame buffer is
    // allocated.
    if (!fitsTileArithmetic(setup.format.width, setup.format.height))
        throw std::length_error("format outside the tile arithmetic");
    return setup;
}

}  // namespace

CellStall1::CellStall1(const EffectSetup& setup)
    : Effect(checked(setup)),
      fEffectFrame(newFrameBuffer()),
      fSourceOffset(size_t(setup.format.width)) {
    for (FrameBuffer& entry : fDelayRing) entry = newFrameBuffer();
}

void CellStall1::paramsChanged() {
    // Counts are 2..16, so there are at most 256 tiles, the size of fTileOffset.
    const int32_t countX = tileCountOf(scaled(kCountX)), countY = tileCountOf(scaled(kCountY));
    fGrid = makeTileGrid(width(), height(), countX, countY);
    for (int32_t ty = 0; ty < countY; ++ty)
        for (int32_t tx = 0; tx < countX; ++tx)
            fTileOffset[size_t(ty * countX + tx)] = tileOffset(tx, ty, countX, countY, scaled(kDelay));
    // Example: with width 640 and 4 tiles across, tileWidth is 160 and sampleStepX is 1024, so
    // column 3 reads source x 12, which is byte 48 at 4 channels.
    for (int32_t c = 0; c < fGrid.tileWidth; ++c) fSourceOffset[size_t(c)] = uint32_t(fGrid.sourceX(c) * channels());
}

void CellStall1::tileRows(int64_t y0, int64_t y1, const std::array<const uint8_t*, kMaxTiles * kMaxTiles>& source,
                          int32_t weight, uint8_t* out) const {
    const TileGrid& g = fGrid;
    const size_t rowBytes = format().rowBytes(), ch = size_t(channels());
    for (int64_t y = y0; y < y1; ++y) {
        uint8_t* row = fEffectFrame.get() + size_t(y) * rowBytes;
        // Where tiles overlap, the later one in visiting order blends over the earlier.
        for (int32_t ty = 0; ty < g.countY; ++ty) {
            // r is y's row within tile row ty; rows outside that tile are skipped.
            const int32_t r = int32_t(y) - g.originY(ty);
            if (r < 0 || r >= g.tileHeight) continue;
            const size_t sourceRow = size_t(g.sourceY(r)) * rowBytes;
            for (int32_t tx = 0; tx < g.countX; ++tx)
                feedTileRow(row + size_t(g.originX(tx)) * ch, source[size_t(ty * g.countX + tx)] + sourceRow,
                            fSourceOffset.get(), size_t(g.tileWidth), channels(), weight);
        }
        std::memcpy(out + size_t(y) * rowBytes, row, rowBytes);
    }
}

void CellStall1::render(const FrameView& f) {
    // "Feed Blend" NaN blends as 0: (e - s) * INT32_MIN >> 8 leaves e = s in its byte.
    const int32_t feed = scaled(kFeedBlend);
    const int32_t weight = feed >= 0 && feed <= 256 ? feed : 0;
    // Slot 5 stores into entry 6 and advances to 6; offset 31 then reads (31 + 6) % 32 + 1 = 6,
    // the frame just stored.
    const int32_t stored = fRingSlot + 1;
    fRingSlot = (fRingSlot + 1) % kRingFrames;
    std::array<const uint8_t*, kMaxTiles * kMaxTiles> source{};
    for (int32_t t = 0; t < fGrid.countX * fGrid.countY; ++t)
        source[size_t(t)] = fDelayRing[size_t(ringEntryOf(fTileOffset[size_t(t)], fRingSlot))].get();
    runPasses(copyPass(fDelayRing[size_t(stored)].get(), f.in, f.frameBytes()),
              pass(f.height, [&](int64_t y0, int64_t y1) { tileRows(y0, y1, source, weight, f.out); }, f.width));
}

}  // namespace vyr
