// The aura effects with their planes and history in view of the tests, and
// the scenes the tests render.
#pragma once

#include <vector>

#include "effect_rig.h"
#include "halo1.h"
#include "halo2.h"
#include "halo3.h"

namespace vyr::test {

template <class E>
struct AuraProbe : E {
    using E::E;
    using AuraEffect::fBlurH;
    using AuraEffect::fGlow;
    using AuraEffect::fMask;
};

struct Halo2Probe : AuraProbe<Halo2> {
    using AuraProbe<Halo2>::AuraProbe;
    using Halo2::fPrevFrame;
};

// A w x h frame of the background pixel, with `object` wherever isObject(x, y).
template <class Pick>
Bytes scene(int w, int h, int ch, const Pixel& background, const Pixel& object, Pick isObject) {
    Bytes f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel& p = isObject(x, y) ? object : background;
            f.insert(f.end(), p.begin(), p.begin() + ch);
        }
    return f;
}

// The pixel at (x, y) of a frame of width w.
inline Bytes pixelAt(const Bytes& frame, int w, int ch, int x, int y) {
    const size_t at = (size_t(y) * size_t(w) + size_t(x)) * size_t(ch);
    return Bytes(frame.begin() + long(at), frame.begin() + long(at) + ch);
}

// Positions whose plane byte is not 0.
inline int nonZero(const Bytes& plane) {
    int n = 0;
    for (uint8_t b : plane) n += b != 0;
    return n;
}

}  // namespace vyr::test
