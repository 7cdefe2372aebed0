#include "mirror_self1.h"

namespace vyr {

void MirrorSelf1::render(const FrameView& f) {
    const int32_t amount = scaled(kAmount);
    const int32_t inverse = wrapSub(255, amount);
    const int32_t zoom = scaled(kZoom);
    const int32_t feedback = scaled(kFeedback);
    renderRows(f, amount, [&]<int Ch>(int64_t y) {
        int32_t quotients[kSummedBrightnesses];
        const ReflectionRow row = mapRow(y, 1, quotients);
        const size_t rowStart = size_t(y) * size_t(f.width);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const uint8_t* p = f.in + (rowStart + size_t(x0)) * Ch;
            uint8_t* e = fEffectFrame.get() + (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[kReflectionSpan];
            for (int i = 0; i < count; ++i) b[i] = brightnessOf(p + i * Ch);
            fMap.sources(row, x0, b, zoom, count, source);
            mirrorSelfSpan<Ch>(p, f.in, source, e, count, inverse, feedback);
        });
    });
}

}  // namespace vyr
