/*
 * Computes the mosaic's tile geometry in fixed point, the sine-based delay of each tile, and the
 * feed blend of a tile row, specialised for 3 or 4 bytes per pixel.
 */
#include "tiles.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "wrap_math.h"

namespace vyr {

bool fitsTileArithmetic(int64_t width, int64_t height) {
    return width >= 1 && width <= 32767 && height >= 1 && height <= 32767 && width * height <= (int64_t(1) << 23);
}

TileGrid makeTileGrid(int32_t width, int32_t height, int32_t countX, int32_t countY) {
    TileGrid g{};
    g.width = width;
    g.height = height;
    g.countX = countX;
    g.countY = countY;
    g.stepX = (width * 65536) / countX;
    g.stepY = (height * 65536) / countY;
    // Width 100 with 3 tiles gives stepX = 6553600 / 3 = 2184533, about 33.3 pixels, so tileWidth
    // rounds up to 34.
    g.tileWidth = g.stepX / 65536 + (g.stepX % 65536 != 0);
    g.tileHeight = g.stepY / 65536 + (g.stepY % 65536 != 0);
    // Then sampleStepX = 25600 / 34 = 752, and the last tile column, 33, reads source x (33 * 752)
    // >> 8 = 96.
    g.sampleStepX = (width * 256) / g.tileWidth;
    g.sampleStepY = (height * 256) / g.tileHeight;
    return g;
}

int32_t tileOffset(int32_t tx, int32_t ty, int32_t countX, int32_t countY, int32_t delayScale) {
    const double cx = (countX - 1) * 0.5, cy = (countY - 1) * 0.5;
    const double dx = tx - cx, dy = ty - cy;
    const double d = std::sqrt(dx * dx + dy * dy) * std::numbers::pi / 10;
    // A tile at distance 5 gives d = pi / 2 and term 64; the centre tile gives term 32.
    const int32_t term = int32_t((std::sin(d) + 1.0) * 32.0);  // 0..64
    return wrapMul(term, delayScale) >> 8;
}

namespace {

template <int Ch>
void feedTileRowOf(uint8_t* e, const uint8_t* src, const uint32_t* sourceOffset, size_t pixels, int32_t weight) {
    if (weight == 0) {
        // e = s: the tile pixel is the source pixel.
        for (size_t c = 0; c < pixels; ++c) std::memcpy(e + c * Ch, src + sourceOffset[c], Ch);
        return;
    }
    for (size_t c = 0; c < pixels; ++c) {
        const uint8_t* s = src + sourceOffset[c];
        uint8_t* t = e + c * Ch;
        for (int b = 0; b < Ch; ++b) t[b] = uint8_t(s[b] + (((t[b] - s[b]) * weight) >> 8));
    }
}

}  // namespace

void feedTileRow(uint8_t* e, const uint8_t* src, const uint32_t* sourceOffset, size_t pixels, int channels,
                 int32_t weight) {
    // Other channel counts leave the row as it was.
    if (channels == 4)
        feedTileRowOf<4>(e, src, sourceOffset, pixels, weight);
    else if (channels == 3)
        feedTileRowOf<3>(e, src, sourceOffset, pixels, weight);
}

}  // namespace vyr
