#include "remap.h"

#include <algorithm>

namespace vyr {

MirroredRemap::MirroredRemap(const VideoFormat& format, int centerX, int centerY)
    : fFormat(format),
      fCenterX(centerX),
      fCenterY(centerY),
      fColumns(std::max(centerX, format.width - 1 - centerX) + 1),
      fRows(std::max(centerY, format.height - 1 - centerY) + 1),
      fTable(size_t(fColumns) * size_t(fRows)) {}

void MirroredRemap::gatherRows(const uint8_t* src, uint8_t* dst, int64_t y0, int64_t y1) const {
    const auto row = fFormat.channels == 3 ? gatherRow<3> : gatherRow<4>;
    const size_t left = size_t(fCenterX), right = size_t(fFormat.width - fCenterX);
    for (int64_t y = y0; y < y1; ++y) {
        const int dy = y < fCenterY ? fCenterY - int(y) : int(y) - fCenterY;
        const uint32_t* entries = fTable.get() + size_t(dy) * size_t(fColumns);
        uint8_t* out = dst + size_t(y) * fFormat.rowBytes();
        // Left of the centre the distances fall from centerX to 1, then rise from 0.
        row(src, out, entries + fCenterX, -1, left);
        row(src, out + left * size_t(fFormat.channels), entries, 1, right);
    }
}

uint32_t MirroredRemap::sourceOf(int x, int y) const {
    const int dx = x < fCenterX ? fCenterX - x : x - fCenterX;
    const int dy = y < fCenterY ? fCenterY - y : y - fCenterY;
    return fTable[size_t(dy) * size_t(fColumns) + size_t(dx)];
}

}  // namespace vyr
