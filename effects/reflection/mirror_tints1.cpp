#include "mirror_tints1.h"

namespace vyr {

void MirrorTints1::render(const FrameView& f) {
    const int32_t zoom[3] = {scaled(kZoomBlue), scaled(kZoomGreen), scaled(kZoomRed)};  // bytes B, G, R
    renderRows(f, scaled(kAmount), [&]<int Ch>(int64_t y) {
        int32_t quotients[256];  // the maps are bytes
        const ReflectionRow row = mapRow(y, 3, quotients);
        const size_t rowStart = size_t(y) * size_t(f.width);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const uint8_t* p = f.in + (rowStart + size_t(x0)) * Ch;
            uint8_t* e = fEffectFrame.get() + (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[3][kReflectionSpan];
            // Byte c of every pixel maps through its own value and zoom.
            for (int c = 0; c < 3; ++c) {
                for (int i = 0; i < count; ++i) b[i] = p[i * Ch + c];
                fMap.sources(row, x0, b, zoom[c], count, source[c]);
            }
            for (int i = 0; i < count; ++i) {
                for (int c = 0; c < 3; ++c) {
                    prefetchSource<Ch>(f.in, source[c], i, count);
                    e[i * Ch + c] = f.in[source[c][i] * Ch + size_t(c)];
                }
                if constexpr (Ch == 4) e[i * Ch + 3] = p[i * Ch + 3];
            }
        });
    });
}

}  // namespace vyr
