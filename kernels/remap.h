// Pixel copies through a table of source pixels. A mirrored remap serves the
// maps in which a pixel's source depends only on its distances from a centre
// pixel, |x - centerX| and |y - centerY|: one entry per pair of distances.
// Only one quarter of a frame is gathered through the table, the rest are
// mirror copies: the output row below the centre repeats the one above, and
// each row's left half is its right half reversed. The gather waits on
// scattered loads, and SIMD forms of the copies gain nothing measurable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "buffer.h"
#include "effect.h"

namespace vyr {

// Output rows [begin, end).
struct RowSpan {
    int64_t begin, end;
};

class MirroredRemap {
public:
    // A table for frames of `format` about centre pixel (centerX, centerY),
    // which lies inside the frame (a frame without pixels has an empty table).
    // Every entry starts as pixel 0.
    MirroredRemap(const VideoFormat& format, int centerX, int centerY);

    // Distances covered: dx in [0, columns()), dy in [0, rows()).
    int columns() const { return fColumns; }
    int rows() const { return fRows; }

    // The entries of the distance rows dy in [dy0, dy1): entry (dx, dy) becomes
    // sourceOf(dx, dy), a pixel index below width x height.
    template <class SourceOf>
    void fill(int64_t dy0, int64_t dy1, const SourceOf& sourceOf) {
        for (int64_t dy = dy0; dy < dy1; ++dy) {
            uint32_t* entry = fTable.get() + size_t(dy) * size_t(fColumns);
            for (int dx = 0; dx < fColumns; ++dx) entry[dx] = sourceOf(dx, int(dy));
        }
    }

    // Writes the output rows of the distance rows dy in [dy0, dy1) (see
    // rowsOf) of dst, each pixel copied from its source in src.
    void gatherRows(const uint8_t* src, uint8_t* dst, int64_t dy0, int64_t dy1) const;

    // The output rows of the distance rows [dy0, dy1): those below the centre
    // (centerY included) and those above it.
    RowSpan rowsBelow(int64_t dy0, int64_t dy1) const;
    RowSpan rowsAbove(int64_t dy0, int64_t dy1) const;

    // The source pixel index of pixel (x, y).
    uint32_t sourceOf(int x, int y) const;

private:
    template <int Ch>
    void gatherRow(const uint8_t* src, uint8_t* row, const uint32_t* entries) const;

    const VideoFormat fFormat;
    const int fCenterX;
    const int fCenterY;
    const int fColumns;
    const int fRows;
    ZeroedArray<uint32_t> fTable;  // rows() rows of columns() entries
};

}  // namespace vyr
