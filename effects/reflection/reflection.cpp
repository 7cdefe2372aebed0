#include "reflection.h"

#include <cmath>

#include "parallel.h"
#include "platform.h"

namespace vyr {

double reflectionSine(int32_t k) { return std::sin(double(k) * 3.141592653589793 / 768.0); }

namespace {

template <PhaseLimit L>
SourceSpanFn spanFor() {
    return pickPath<SourceSpanFn>(sourceSpanGeneric<L>, VYR_SSE41(sourceSpanSse41<L>));
}

}  // namespace

ReflectionMap::ReflectionMap(int32_t width, int32_t height, PhaseLimit limit)
    : fWidth(width),
      fHeight(height),
      fLimit(limit),
      fCenter(tableCenter(limit)),
      fColumnTable(kReflectionTableCount),
      fRowTable(kReflectionTableCount),
      fSpan(limit == PhaseLimit::Modulo ? spanFor<PhaseLimit::Modulo>() : spanFor<PhaseLimit::Clamp>()) {
    // One sine serves both tables; a sine costs as much as a few hundred pixels.
    parallelFor(
        kReflectionTableCount,
        [&](int64_t i) {
            const double s = reflectionSine(int32_t(i) - fCenter);
            fColumnTable[size_t(i)] = reflectionEntry(s, width);
            fRowTable[size_t(i)] = reflectionEntry(s, height);
        },
        64);
}

}  // namespace vyr
