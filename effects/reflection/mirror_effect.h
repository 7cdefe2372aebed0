// What the mirror effects share: the reflection map of their format, the
// effect image they render into row by row, and the mix with the input by
// "FX Amount" that ends every frame.
#pragma once

#include <cstdint>

#include "blend.h"
#include "effect.h"
#include "parallel.h"
#include "reflection.h"

namespace vyr {

// One step from `from` toward `to` by weight / 256, the shift flooring; it
// wraps in 32 bits for weights outside 0..255 (a NaN parameter).
inline int32_t stepToward(int32_t from, int32_t to, int32_t weight) {
    return wrapAdd(from, wrapMul(wrapSub(to, from), weight) >> 8);
}

// The summed brightness of a pixel's colour bytes, 0..765; byte 3 does not count.
inline int32_t brightnessOf(const uint8_t* p) { return int32_t(p[0]) + p[1] + p[2]; }
constexpr int kSummedBrightnesses = 766;

// Gathers run ahead of themselves: the source of a pixel this far on is
// fetched while the pixels before it are worked.
constexpr int kPrefetchAhead = 16;

template <int Ch>
inline void prefetchSource(const uint8_t* image, const size_t* source, int i, int count) {
    if (i + kPrefetchAhead < count) __builtin_prefetch(image + source[i + kPrefetchAhead] * Ch);
}

class MirrorEffect : public Effect {
protected:
    MirrorEffect(const EffectSetup& setup, PhaseLimit limit, EffectNeeds needs = {})
        : Effect(setup, needs), fEffectFrame(newFrameBuffer()), fMap(width(), height(), limit) {}

    // Runs row.template operator()<Ch>(y) over every row y of the frame on all
    // cores, Ch its bytes per pixel, and mixes each row into the output by
    // amount as soon as it is rendered, while it is still in cache.
    template <class Row>
    void renderRows(const FrameView& f, int32_t amount, Row&& row) {
        const auto mix = fMixer.pass(f.out, f.in, fEffectFrame.get(), f, amount);
        const auto rows = [&]<int Ch>(int64_t y0, int64_t y1) {
            for (int64_t y = y0; y < y1; ++y) {
                row.template operator()<Ch>(y);
                mix.body(y, y + 1);
            }
        };
        if (f.channels == 4)
            runPasses(pass(f.height, [&](int64_t y0, int64_t y1) { rows.template operator()<4>(y0, y1); }, f.width));
        else
            runPasses(pass(f.height, [&](int64_t y0, int64_t y1) { rows.template operator()<3>(y0, y1); }, f.width));
    }

    // Row y on the map for one zoom. Where the row has more pixels than there
    // are brightnesses, its source rows are tabulated into `table` first.
    template <int Brightnesses>
    ReflectionRow mapRow(int64_t y, int32_t zoom, size_t (&table)[Brightnesses]) const {
        ReflectionRow row = fMap.row(y);
        if (width() > Brightnesses) fMap.tabulate(row, zoom, Brightnesses, table);
        return row;
    }

    FrameBuffer fEffectFrame;
    const ReflectionMap fMap;
    const Mixer fMixer;
};

}  // namespace vyr
