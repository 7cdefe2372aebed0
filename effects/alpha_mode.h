// The treatments of byte 3 of an effect's own image in 32-bit video.
#pragma once

#include <cstdint>

namespace vyr {

enum class AlphaMode { Opaque, AsChannel, FromInput };

// The pulse and trail numbering: 0 opaque, 1 channel, anything else from input.
inline AlphaMode alphaModeOf(int32_t v) {
    return v == 0 ? AlphaMode::Opaque : v == 1 ? AlphaMode::AsChannel : AlphaMode::FromInput;
}

}  // namespace vyr
