#include "remap.h"

#include <algorithm>
#include <cstring>

namespace vyr {
namespace {

// dst pixel i, for i in [0, count), is src pixel sources[i * step]; step is 1 or -1.
template <int Ch>
void gather(const uint8_t* src, uint8_t* dst, const uint32_t* sources, ptrdiff_t step, size_t count) {
    for (size_t i = 0; i < count; ++i, sources += step, dst += Ch) std::memcpy(dst, src + size_t(*sources) * Ch, Ch);
}

// dst pixel i, for i in [0, count), is src pixel count - 1 - i.
template <int Ch>
void reverse(const uint8_t* src, uint8_t* dst, size_t count) {
    for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * Ch, src + (count - 1 - i) * Ch, Ch);
}

}  // namespace

MirroredRemap::MirroredRemap(const VideoFormat& format, int centerX, int centerY)
    : fFormat(format),
      fCenterX(centerX),
      fCenterY(centerY),
      // A format without pixels has no distances, however long its other side.
      fColumns(format.pixels() ? std::max(centerX, format.width - 1 - centerX) + 1 : 0),
      fRows(format.pixels() ? std::max(centerY, format.height - 1 - centerY) + 1 : 0),
      fTable(size_t(fColumns) * size_t(fRows)) {}

template <int Ch>
void MirroredRemap::gatherRow(const uint8_t* src, uint8_t* row, const uint32_t* entries) const {
    const size_t cx = size_t(fCenterX);
    const size_t right = size_t(fFormat.width) - cx;  // dx from 0 up, at x = cx onwards
    const size_t twins = std::min(cx, right - 1);     // left pixels whose dx the right side also has
    gather<Ch>(src, row + cx * Ch, entries, 1, right);
    // Left of the twins, dx falls from cx; the twins mirror the right side.
    gather<Ch>(src, row, entries + cx, -1, cx - twins);
    reverse<Ch>(row + (cx + 1) * Ch, row + (cx - twins) * Ch, twins);
}

void MirroredRemap::gatherRows(const uint8_t* src, uint8_t* dst, int64_t dy0, int64_t dy1) const {
    const size_t rowBytes = fFormat.rowBytes();
    for (int64_t dy = dy0; dy < dy1; ++dy) {
        const int64_t below = fCenterY + dy, above = fCenterY - dy;
        const bool hasBelow = below < fFormat.height, hasAbove = dy > 0 && above >= 0;
        uint8_t* first = dst + size_t(hasBelow ? below : above) * rowBytes;
        const uint32_t* entries = fTable.get() + size_t(dy) * size_t(fColumns);
        if (fFormat.channels == 3)
            gatherRow<3>(src, first, entries);
        else
            gatherRow<4>(src, first, entries);
        if (hasBelow && hasAbove) std::memcpy(dst + size_t(above) * rowBytes, first, rowBytes);
    }
}

RowSpan MirroredRemap::rowsBelow(int64_t dy0, int64_t dy1) const {
    const int64_t begin = fCenterY + dy0, end = std::min<int64_t>(fFormat.height, fCenterY + dy1);
    return {begin, std::max(begin, end)};
}

RowSpan MirroredRemap::rowsAbove(int64_t dy0, int64_t dy1) const {
    const int64_t first = std::max<int64_t>(dy0, 1), last = std::min<int64_t>(dy1, int64_t(fCenterY) + 1);
    if (first >= last) return {0, 0};
    return {fCenterY - last + 1, fCenterY - first + 1};
}

uint32_t MirroredRemap::sourceOf(int x, int y) const {
    const int dx = x < fCenterX ? fCenterX - x : x - fCenterX;
    const int dy = y < fCenterY ? fCenterY - y : y - fCenterY;
    return fTable[size_t(dy) * size_t(fColumns) + size_t(dx)];
}

}  // namespace vyr
