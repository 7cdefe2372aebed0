/*
 * Decides whether a frame's trail parameters suit the SSE4.1 path: all five raw values of all four
 * bytes must lie within zero and their kind's limit.
 */
#include "trail.h"

namespace vyr {

bool fitsSse41Lanes(const TrailParams& p, const TrailLimits& limits) {
    const auto within = [](int32_t v, int32_t hi) { return v >= 0 && v <= hi; };
    for (const TrailChannel& c : p.byte) {
        // Negative values fail too; the derived fadeBack and mixFront are not checked.
        if (!within(c.detectThreshold, limits.detectThreshold) || !within(c.fadeStep, limits.fadeStep) ||
            !within(c.inputMixInv, limits.inputMixInv) || !within(c.front, limits.colour) ||
            !within(c.back, limits.colour))
            return false;
    }
    return true;
}

}  // namespace vyr
