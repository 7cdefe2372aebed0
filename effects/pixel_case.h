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

// A path's span routine for the case of a frame (Path::span<Key, Ch, Mode>),
// or null for a pixel size that no case serves.
template <class Span, class Path, auto Key>
Span spanForCase(int ch, AlphaMode mode) {
    Span span = nullptr;
    forPixelCase(ch, mode, [&]<int Ch, AlphaMode Mode>() { span = Path::template span<Key, Ch, Mode>; });
    return span;
}

}  // namespace vyr
