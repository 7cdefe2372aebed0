// The ring-tile mapping of the kaleidoscope effects. Every pixel's distance
// from the frame centre is cut into rings; the distance plus an angle shift
// gives a source column, the distance alone a source row, and both wrap into
// the frame, so the input repeats as tiles laid out along rings. A pixel's
// source depends only on its distances from the centre, so a mirrored remap
// holds it once per pair of distances, rebuilt when a parameter changes.
#pragma once

#include <cstdint>
#include <utility>

#include "buffer.h"
#include "effect.h"
#include "parallel.h"
#include "remap.h"

namespace vyr {

// The choice compiled into each ring-tile plug-in.
struct RingTileVariant {
    bool twoAngleShifts;   // the angle shift follows the parity of the ring
    bool sectorRowShifts;  // a row shift follows the parity of the sector
    int forkMinRows;       // frames of fewer rows are mapped on the calling thread
};

// The clamped parameter values the mapping reads; NaN passes through.
struct RingTileValues {
    float tiles;
    float angleOffset1;  // the only one without twoAngleShifts
    float angleOffset2;
    float offsetY1;  // both only with sectorRowShifts
    float offsetY2;
};

// One frame's constants, from the format and the values.
struct RingTileConstants {
    int32_t centerX, centerY;
    double halfDiagonal;
    double tileScale;
    double angleShift1, angleShift2;  // the shift of even and of odd rings
    int32_t rowShift1, rowShift2;     // the shift of odd and of even sectors
    double halfWidth;
    double height;
    int32_t tileScaleInt, halfDiagonalInt;  // truncated, for the ring index
};

RingTileConstants ringTileConstants(int width, int height, const RingTileValues& v);

// Where one pixel's colour comes from, before the wrap.
struct RingTileSource {
    int32_t column;
    int32_t row;
};

// The unwrapped source of a pixel at distance d from the centre; d is also
// its angle term. Needs halfDiagonal > 0.
RingTileSource ringTileSource(const RingTileVariant& variant, const RingTileConstants& c, double d);

// x modulo n in [0, n) for every int32 x; n > 0.
inline int32_t wrapIndex(int32_t x, int32_t n) {
    const int32_t r = x % n;
    return r < 0 ? r + n : r;
}

// sqrt(dx^2 + dy^2) for 0 <= dx <= width / 2 and 0 <= dy <= height / 2: the
// only distances from the centre that a frame's pixels have.
class DistanceTable {
public:
    DistanceTable(int width, int height);
    double at(int dx, int dy) const { return fTable[size_t(dy) * size_t(fColumns) + size_t(dx)]; }

private:
    int fColumns;
    ZeroedArray<double> fTable;
};

// The distance table and the map of one instance.
class RingTiles {
public:
    RingTiles(const VideoFormat& format, RingTileVariant variant);

    // Rebuilds the map unless the values are those it was built for.
    void setValues(const RingTileValues& v);

    // The frame's source pixel index of pixel (x, y) after the last setValues.
    uint32_t sourceOf(int x, int y) const { return fRemap.sourceOf(x, y); }

    // The frame's work goes by distance rows from the centre, each one or two
    // output rows: rows() of them. mapRows writes the output rows of distance
    // rows [dy0, dy1) of dst from src; rowsBelow and rowsAbove say which.
    int64_t rows() const { return fRemap.rows(); }
    void mapRows(const uint8_t* src, uint8_t* dst, int64_t dy0, int64_t dy1) const {
        fRemap.gatherRows(src, dst, dy0, dy1);
    }
    RowSpan rowsBelow(int64_t dy0, int64_t dy1) const { return fRemap.rowsBelow(dy0, dy1); }
    RowSpan rowsAbove(int64_t dy0, int64_t dy1) const { return fRemap.rowsAbove(dy0, dy1); }

    // A pass over the distance rows that honours the variant's fork limit:
    // at one unit of work a row, fewer rows stay below kParallelMinWork.
    template <class Body>
    auto rowPass(Body&& body) const {
        return pass(rows(), std::forward<Body>(body), fFormat.height >= fVariant.forkMinRows ? 2 * fFormat.width : 0);
    }

    // The whole frame mapped from src into dst, as a pass.
    auto mapPass(const uint8_t* src, uint8_t* dst) const {
        return rowPass([this, src, dst](int64_t dy0, int64_t dy1) { mapRows(src, dst, dy0, dy1); });
    }

private:
    const VideoFormat fFormat;
    const RingTileVariant fVariant;
    const DistanceTable fDistances;
    MirroredRemap fRemap;
    bool fBuilt = false;
    RingTileValues fBuiltFor{};
};

}  // namespace vyr
