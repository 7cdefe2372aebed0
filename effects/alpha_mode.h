// The treatments of byte 3 of an effect's own image in 32-bit video, and the
// choice of a pixel loop's case once per frame.
#pragma once

#include <cstdint>

namespace vyr {

enum class AlphaMode { Opaque, AsChannel, FromInput };

// The pulse and trail numbering: 0 opaque, 1 channel, anything else from input.
inline AlphaMode alphaModeOf(int32_t v) {
    return v == 0 ? AlphaMode::Opaque : v == 1 ? AlphaMode::AsChannel : AlphaMode::FromInput;
}

// Calls body.template operator()<Ch, Mode>() for the case of a frame: 3-byte
// pixels, or 4-byte pixels in one of the alpha modes; nothing for any other
// pixel size.
template <class Body>
void forPixelCase(int ch, AlphaMode mode, Body&& body) {
    if (ch == 3)
        body.template operator()<3, AlphaMode::Opaque>();
    else if (ch != 4)
        return;
    else if (mode == AlphaMode::Opaque)
        body.template operator()<4, AlphaMode::Opaque>();
    else if (mode == AlphaMode::AsChannel)
        body.template operator()<4, AlphaMode::AsChannel>();
    else
        body.template operator()<4, AlphaMode::FromInput>();
}

}  // namespace vyr
