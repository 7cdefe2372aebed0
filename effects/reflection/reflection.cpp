#include "reflection.h"

#include <array>
#include <cmath>
#include <mutex>
#include <vector>

#include "platform.h"

namespace vyr {

double reflectionSine(int32_t k) { return std::sin(double(k) * 3.141592653589793 / 768.0); }

namespace {

// Both limits' tables take the sines of phases -12288..12288; they are the
// same for every format, so they are worked out once for all instances, on
// first use under gTablesLock (so a fork never finds them half made).
constexpr int32_t kSineReach = kReflectionTableCount / 2;

const double* sineAtPhaseZero() {
    static const auto sines = [] {
        std::array<double, 2 * kSineReach + 1> t{};
        for (int32_t k = -kSineReach; k <= kSineReach; ++k) t[size_t(k + kSineReach)] = reflectionSine(k);
        return t;
    }();
    return sines.data() + kSineReach;
}

// Held while a table is shared out or built. A host may fork while another
// of its threads makes or ends an instance: the child must find it free.
ForkSafeMutex gTablesLock;

// The table of one dimension. Every instance whose frames have that many
// pixels across (or down) has the same one: they share it while any is alive.
std::shared_ptr<const int32_t[]> tableFor(int32_t size, int32_t center) {
    struct Made {
        int32_t size, center;
        std::weak_ptr<const int32_t[]> table;
    };
    const std::lock_guard<ForkSafeMutex> hold(gTablesLock);
    static std::vector<Made> made;
    std::erase_if(made, [](const Made& m) { return m.table.expired(); });
    for (const Made& m : made)
        if (m.size == size && m.center == center)
            if (auto table = m.table.lock()) return table;
    const auto table = std::make_shared_for_overwrite<int32_t[]>(size_t(kReflectionTableCount));
    const double* sine = sineAtPhaseZero() - center;
    int32_t* entry = table.get();
    for (int32_t i = 0; i < kReflectionTableCount; ++i) entry[i] = reflectionEntry(sine[i], size);
    made.push_back({size, center, table});
    return table;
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
      fColumnTable(tableFor(width, fCenter)),
      fRowTable(tableFor(height, fCenter)),
      fSpan(limit == PhaseLimit::Modulo ? spanFor<PhaseLimit::Modulo>() : spanFor<PhaseLimit::Clamp>()) {}

}  // namespace vyr
