// Pixel copies through a table of source pixels. A mirrored remap serves the
// maps in which a pixel's source depends only on its distances from a centre
// pixel, |x - centerX| and |y - centerY|: one entry per pair of distances
// serves up to four pixels, and each frame is one gather through the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "buffer.h"
#include "effect.h"

namespace vyr {

// dst pixel i, for i in [0, count), is src pixel sources[i * step]; step is
// 1 or -1. The copies wait on scattered loads, so a SIMD form gains nothing.
template <int Channels>
void gatherRow(const uint8_t* src, uint8_t* dst, const uint32_t* sources, ptrdiff_t step, size_t count) {
    for (size_t i = 0; i < count; ++i, sources += step, dst += Channels)
        std::memcpy(dst, src + size_t(*sources) * Channels, Channels);
}

class MirroredRemap {
public:
    // A table for frames of `format` about centre pixel (centerX, centerY),
    // which lies inside the frame. Every entry starts as pixel 0.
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

    // Output rows y in [y0, y1) of dst, each pixel copied from its source in src.
    void gatherRows(const uint8_t* src, uint8_t* dst, int64_t y0, int64_t y1) const;

    // The source pixel index of pixel (x, y).
    uint32_t sourceOf(int x, int y) const;

private:
    const VideoFormat fFormat;
    const int fCenterX;
    const int fCenterY;
    const int fColumns;
    const int fRows;
    ZeroedArray<uint32_t> fTable;  // rows() rows of columns() entries
};

}  // namespace vyr
