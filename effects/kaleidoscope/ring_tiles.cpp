#include "ring_tiles.h"

#include <cmath>
#include <cstring>

#include "params.h"
#include "wrap_math.h"

namespace vyr {
namespace {

constexpr double kPi = 3.141592653589793;

// value * pi + pi, from the single-precision value, in double.
double angleShiftOf(float v) { return double(v) * kPi + kPi; }

}  // namespace

RingTileConstants ringTileConstants(int width, int height, const RingTileValues& v) {
    RingTileConstants c{};
    c.centerX = width / 2;
    c.centerY = height / 2;
    // The squares are summed in 64 bits: in 32 bits a wide frame's sum wraps.
    c.halfDiagonal = std::sqrt(double(int64_t(c.centerX) * c.centerX + int64_t(c.centerY) * c.centerY));
    c.tileScale = double(15.0f * v.tiles) + 1.0;
    c.angleShift1 = angleShiftOf(v.angleOffset1);
    c.angleShift2 = angleShiftOf(v.angleOffset2);
    c.rowShift1 = scaleParam(v.offsetY1, float(height));
    c.rowShift2 = scaleParam(v.offsetY2, float(height));
    c.halfWidth = 0.5 * double(width);
    c.height = double(height);
    c.tileScaleInt = truncateToInt32(c.tileScale);
    c.halfDiagonalInt = truncateToInt32(c.halfDiagonal);
    return c;
}

RingTileSource ringTileSource(const RingTileVariant& variant, const RingTileConstants& c, double d) {
    double angle = d + c.angleShift1;
    if (variant.twoAngleShifts) {
        // The ring index; a NaN scale truncates to INT32_MIN, so the product wraps.
        const int32_t ring = wrapMul(truncateToInt32(d), c.tileScaleInt) / c.halfDiagonalInt;
        if (ring & 1) angle = d + c.angleShift2;
    }
    // One rounding per step, in this order: dividing the angle by pi first
    // can round a column value of 1919.9999999999998 up to 1920.
    const double columnValue = ((c.halfWidth * angle) / kPi) * c.tileScale;
    const double rowValue = ((d * c.height) / c.halfDiagonal) * c.tileScale;
    RingTileSource s{truncateToInt32(columnValue), truncateToInt32(rowValue)};
    if (variant.sectorRowShifts) {
        const int32_t sector = truncateToInt32((angle * c.tileScale) / kPi);
        s.row = wrapAdd(s.row, (sector & 1) ? c.rowShift1 : c.rowShift2);
    }
    return s;
}

DistanceTable::DistanceTable(int width, int height)
    : fColumns(width > 0 && height > 0 ? width / 2 + 1 : 0),
      fTable(size_t(fColumns) * size_t(fColumns ? height / 2 + 1 : 0)) {
    const int rows = fColumns ? height / 2 + 1 : 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < fColumns; ++x)
            fTable[size_t(y) * size_t(fColumns) + size_t(x)] = std::sqrt(double(x) * double(x) + double(y) * double(y));
}

RingTiles::RingTiles(const VideoFormat& format, RingTileVariant variant)
    : fFormat(format),
      fVariant(variant),
      fDistances(format.width, format.height),
      fRemap(format, format.width / 2, format.height / 2) {}

void RingTiles::setValues(const RingTileValues& v) {
    // Another parameter (the amount) may be what changed.
    if (fBuilt && std::memcmp(&v, &fBuiltFor, sizeof v) == 0) return;
    fBuilt = true;
    fBuiltFor = v;
    const int w = fFormat.width, h = fFormat.height;
    const RingTileConstants c = ringTileConstants(w, h, v);
    // A 1 x 1 frame has no half-diagonal to divide by: its pixel is its own source.
    if (c.halfDiagonal == 0.0) return;
    const RingTileVariant variant = fVariant;
    const DistanceTable& distances = fDistances;
    const auto sourceOf = [&](int dx, int dy) {
        const RingTileSource s = ringTileSource(variant, c, distances.at(dx, dy));
        return uint32_t(wrapIndex(s.row, h)) * uint32_t(w) + uint32_t(wrapIndex(s.column, w));
    };
    // Entries cost about as much as a few dozen pixel copies.
    constexpr int64_t kWorkPerEntry = 32;
    runPasses(pass(
        fRemap.rows(), [&](int64_t dy0, int64_t dy1) { fRemap.fill(dy0, dy1, sourceOf); },
        h >= fVariant.forkMinRows ? fRemap.columns() * kWorkPerEntry : 0));
}

}  // namespace vyr
