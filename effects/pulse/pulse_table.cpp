#include <array>
#include <cmath>

#include "pulse.h"

namespace vyr {

const int32_t* pulseTable() {
    static const auto table = [] {
        std::array<int32_t, kPulseTableSize> t{};
        const double pi = 3.14159265358979323846;
        for (int i = 0; i < kPulseTableSize; ++i) t[size_t(i)] = int32_t(127.0 * std::sin(2.0 * pi * i / 8192.0) + 128.0);
        return t;
    }();
    return table.data();
}

namespace {
// Built as the library loads, so that no first use is in progress when a host
// forks: a child would wait for it for ever.
[[maybe_unused]] const int32_t* const gPulseTableAtLoad = pulseTable();
}  // namespace

}  // namespace vyr
