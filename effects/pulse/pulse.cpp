/*
 * Runs the pulse rule over a frame's pixels, choosing the SSE4.1 or generic span once per frame
 * and splitting the pixels into parallel blocks.
 */
#include "pulse.h"

#include "parallel.h"
#include "platform.h"

namespace vyr {

void pulsePixelLoop(PulseKey key, int ch, AlphaMode mode, const PulseWork& work, size_t pixels) {
    const PulseSpan span = hasSse41() ? pulseSpanSse41(key, ch, mode) : pulseSpanGeneric(key, ch, mode);
    if (!span) return;
    staticParallelBlocks(int64_t(pixels), [&](int64_t begin, int64_t end) { span(work, size_t(begin), size_t(end)); });
}

}  // namespace vyr
