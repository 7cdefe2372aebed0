#include "trail.h"

#include "parallel.h"
#include "platform.h"

namespace vyr {

bool fitsSse41Lanes(const TrailParams& p) {
    const auto within = [](int32_t v, int32_t hi) { return v >= 0 && v <= hi; };
    for (const TrailChannel& c : p.byte) {
        // fadeStep * (back - v) must fit a signed 16-bit lane.
        if (!within(c.detectThreshold, 255) || !within(c.fadeStep, 64) || !within(c.inputMixInv, 255) ||
            !within(c.front, 255) || !within(c.back, 255))
            return false;
    }
    return true;
}

void trailPixelLoop(TrailKey key, int ch, AlphaMode mode, const uint8_t* input, const uint8_t* prev, uint8_t* trail,
                    size_t pixels, const TrailParams& p) {
    const TrailSpan span = hasSse41() && fitsSse41Lanes(p) ? trailSpanSse41(key, ch, mode)
                                                             : trailSpanGeneric(key, ch, mode);
    if (!span) return;
    staticParallelBlocks(int64_t(pixels), [&](int64_t begin, int64_t end) {
        const size_t first = size_t(begin) * size_t(ch);
        span(input + first, prev + first, trail + first, size_t(end - begin), p);
    });
}

}  // namespace vyr
