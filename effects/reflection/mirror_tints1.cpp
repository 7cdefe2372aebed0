#include "mirror_tints1.h"

namespace vyr {

void MirrorTints1::render(const FrameView& f) {
    const int32_t zoom[3] = {scaled(kZoomBlue), scaled(kZoomGreen), scaled(kZoomRed)};  // bytes B, G, R
    renderRows(f, scaled(kAmount), [&]<int Ch>(int64_t y) {
        size_t rowSources[3][256];  // the maps are bytes
        const ReflectionRow rows[3] = {mapRow(y, zoom[0], rowSources[0]), mapRow(y, zoom[1], rowSources[1]),
                                       mapRow(y, zoom[2], rowSources[2])};
        const size_t rowStart = size_t(y) * size_t(f.width);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const uint8_t* p = f.in + (rowStart + size_t(x0)) * Ch;
            uint8_t* e = fEffectFrame.get() + (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[3][kReflectionSpan];
            // Byte c of every pixel maps through its own value and zoom.
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < count; ++i) b[i] = p[i * Ch + c];
                fMap.sources(rows[c], x0, b, zoom[c], count, source[c]);
            }
            mirrorTintsSpan<Ch>(p, f.in, {source[0], source[1], source[2]}, e, count);
        });
    });
}

}  // namespace vyr
