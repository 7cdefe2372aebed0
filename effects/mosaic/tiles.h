// The tile grid of the delayed-frame mosaic: a grid of tiles in 16.16 fixed
// point, each showing the whole frame scaled down by nearest sampling in 8.8
// fixed point, from a ring position that a sine of the tile's distance from
// the grid centre chooses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vyr {

// The fixed-point arithmetic holds for sides of 1 to 32767 pixels and at most
// 2^23 pixels: W * 65536 and the source index (sy * W + sx) * 256 fit in int32.
bool fitsTileArithmetic(int64_t width, int64_t height);

// A grid of countX by countY tiles (each 1 or more) over a frame of a side
// that fits the arithmetic. Divisions truncate.
struct TileGrid {
    int32_t width, height;
    int32_t countX, countY;
    int32_t stepX, stepY;              // tile spacing, 16.16
    int32_t tileWidth, tileHeight;     // the spacing's ceiling, in pixels
    int32_t sampleStepX, sampleStepY;  // source pixels per tile pixel, 8.8

    // Origins; the last tiles are clamped to end exactly at the edges.
    int32_t originX(int32_t tx) const { return std::min((tx * stepX) >> 16, width - tileWidth); }
    int32_t originY(int32_t ty) const { return std::min((ty * stepY) >> 16, height - tileHeight); }
    // The source column of tile column c, and row of tile row r.
    int32_t sourceX(int32_t c) const { return (c * sampleStepX) >> 8; }
    int32_t sourceY(int32_t r) const { return (r * sampleStepY) >> 8; }
};

TileGrid makeTileGrid(int32_t width, int32_t height, int32_t countX, int32_t countY);

// The delay of a tile: (trunc((sin(d) + 1) * 32) * delayScale) >> 8 with d
// its distance from the grid centre times pi / 10, in double precision; the
// product wraps in 32 bits.
int32_t tileOffset(int32_t tx, int32_t ty, int32_t countX, int32_t countY, int32_t delayScale);

// The ring holds 32 frames in entries 1 to 32 (entry 0 unused).
constexpr int kRingFrames = 32;
constexpr int kRingEntries = kRingFrames + 1;

// The entry a tile reads, from its offset and the advanced ring slot: an
// offset of 31 (mod 32) is the frame just stored, 0 the oldest.
inline int ringEntryOf(int32_t offset, int32_t ringSlot) {
    return int((uint32_t(offset) + uint32_t(ringSlot)) % uint32_t(kRingFrames)) + 1;
}

// The feed blend of one tile row: e = s + (((e - s) * weight) >> 8) for every
// byte of `pixels` tile pixels, s the source pixel at byte offset
// sourceOffset[c] in src; weight 0..256, channels 3 or 4.
void feedTileRow(uint8_t* e, const uint8_t* src, const uint32_t* sourceOffset, size_t pixels, int channels,
                 int32_t weight);

}  // namespace vyr
