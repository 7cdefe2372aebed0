#include "reflection.h"

#include <array>
#include <cmath>

#include "platform.h"

namespace vyr {

double reflectionSine(int32_t k) { return std::sin(double(k) * 3.141592653589793 / 768.0); }

namespace {

// Both limits' tables take the sines of phases -12288..12288; they are the
// same for every format, so they are worked out once for all instances.
constexpr int32_t kSineReach = kReflectionTableCount / 2;

const double* sineAtPhaseZero() {
    static const auto sines = [] {
        std::array<double, 2 * kSineReach + 1> t{};
        for (int32_t k = -kSineReach; k <= kSineReach; ++k) t[size_t(k + kSineReach)] = reflectionSine(k);
        return t;
    }();
    return sines.data() + kSineReach;
}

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
    const double* sine = sineAtPhaseZero();
    for (int32_t i = 0; i < kReflectionTableCount; ++i) {
        const double s = sine[i - fCenter];
        fColumnTable[size_t(i)] = reflectionEntry(s, width);
        fRowTable[size_t(i)] = reflectionEntry(s, height);
    }
}

}  // namespace vyr
