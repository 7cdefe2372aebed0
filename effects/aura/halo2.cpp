#include "halo2.h"

#include <algorithm>
#include <cstring>

namespace vyr {

Halo2::Halo2(const EffectSetup& setup) : Halo1(setup), fPrevFrame(newFrameBuffer()), fMixRow(detail::composeRow()) {}

void Halo2::render(const FrameView& f) {
    const HaloLook look = haloLook();
    // Over for 3-byte pixels, plus on the colour bytes of 4-byte ones; byte 3 stays the aura image's.
    const detail::MixRows mix = detail::prepareMix(fMixRow, f.out, f.out, fPrevFrame.get(), f.width, f.channels,
                                                   integer(kFeedback, 255), true, compPlus);
    const size_t ch = size_t(f.channels);
    renderAura(f, [&](size_t i0, size_t pixels) {
        // A short run at a time: its input is kept aside before the output,
        // which may be the same buffer, overwrites it, and then becomes the history.
        constexpr size_t kRun = 256;
        uint8_t input[kRun * 4];
        for (size_t i = i0; i < i0 + pixels; i += kRun) {
            const size_t n = std::min(kRun, i0 + pixels - i), at = i * ch;
            uint8_t* out = f.out + at;
            uint8_t* prev = fPrevFrame.get() + at;
            std::memcpy(input, f.in + at, n * ch);
            fRows.halo(input, fMask.get() + i, fGlow[0].get() + i, out, n, f.channels, look);
            mix.pixels(out, prev, out, n);
            std::memcpy(prev, input, n * ch);
        }
    });
}

}  // namespace vyr
