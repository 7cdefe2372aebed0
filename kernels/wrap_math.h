// 32-bit two's-complement arithmetic that wraps. A NaN parameter scales to
// INT32_MIN, and the effects' rules must not overflow on it.
#pragma once

#include <cstdint>

namespace vyr {

inline int32_t wrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t wrapMul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t wrapSub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

}  // namespace vyr
