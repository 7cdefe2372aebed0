#include <cmath>

#include "pulse.h"

namespace vyr {

ZeroedArray<int32_t> makePulseTable() {
    ZeroedArray<int32_t> table(kPulseTableSize);
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kPulseTableSize; ++i) table[i] = int32_t(127.0 * std::sin(2.0 * pi * i / 8192.0) + 128.0);
    return table;
}

}  // namespace vyr
