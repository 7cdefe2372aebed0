// The growth pass: every tested sample of a centre pixel that reaches the
// limit brightens the same sample of its eight neighbours by a fixed amount,
// saturating at 255; a spread mask can latch a sample that has spread until
// its decayed value falls back to the limit.
//
// The test of a centre reads only the state and the centre's own mask byte,
// and every addition saturates by one amount, so a sample next to k spreading
// centres ends at min(state + k * add, 255) whatever the order of the centres.
// The pass is therefore computed row by row from spread rows (the add, or 0,
// of every sample of a row) and runs over bands of rows at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "buffer.h"
#include "effect.h"
#include "parallel.h"
#include "pixel_case.h"

namespace vyr {

// One frame's rule, from the integer parameters.
struct SpreadRule {
    uint8_t spreadFrom;  // a free sample at or above this spreads
    int16_t stayAbove;   // a latched sample above this stays latched; -1: every one stays
    uint8_t add;         // what a spreading sample adds to each neighbour
    bool latch;          // a sample that spreads is latched (the mask is kept)
    AlphaMode alpha;     // byte 3 of 4-byte pixels: a tested sample, the input's, or 255
};

// The rule from spreadLimit, spreadAdd and decayFactor as the parameters
// scale them (a NaN one is INT32_MIN). A sample is released when
// min((s * decayFactor) >> 14, 255) <= spreadLimit, the product in 32-bit
// wrapping arithmetic.
SpreadRule makeSpreadRule(int32_t spreadLimit, int32_t spreadAdd, int32_t decayFactor, bool voidOn,
                          AlphaMode alpha);

// Whether the rule tests byte 3 of pixels of this size.
inline bool testsAlpha(const SpreadRule& rule, int channels) {
    return channels == 4 && rule.alpha == AlphaMode::AsChannel;
}

// The spread test over the samples of `pixels` consecutive centres:
// spread[i] = add where sample i spreads, else 0. With rule.latch a free
// sample that spreads latches and a latched one is released by the release
// test; without it every sample is free and the mask is neither read nor
// written. An untested byte 3 gets 0 and keeps its mask byte. Answers whether
// any sample spread.
using SpreadRowFn = bool (*)(const uint8_t* state, uint8_t* mask, uint8_t* spread, size_t pixels, int channels,
                             const SpreadRule& rule);
bool spreadRowGeneric(const uint8_t* state, uint8_t* mask, uint8_t* spread, size_t pixels, int channels,
                      const SpreadRule& rule);
bool spreadRowSse41(const uint8_t* state, uint8_t* mask, uint8_t* spread, size_t pixels, int channels,
                    const SpreadRule& rule);

// The rule for one sample; skipAlpha leaves every fourth sample (from the
// first pixel's byte 3 on) untested.
inline bool spreadSamples(const uint8_t* state, uint8_t* mask, uint8_t* spread, size_t samples, bool skipAlpha,
                          const SpreadRule& rule) {
    uint8_t any = 0;
    for (size_t i = 0; i < samples; ++i) {
        if (skipAlpha && i % 4 == 3) {
            spread[i] = 0;
            continue;
        }
        const uint8_t s = state[i];
        const bool free = !rule.latch || mask[i] == 0;
        const bool spreads = free && s >= rule.spreadFrom;
        spread[i] = spreads ? rule.add : 0;
        any |= spread[i];
        if (rule.latch) mask[i] = free ? uint8_t(spreads) : uint8_t(s > rule.stayAbove);
    }
    return any != 0;
}

// A grown row: grow[i] = min(state[i] + the spreads of the eight neighbours,
// 255) over `samples` samples; the spread rows above, at and below are
// readable one pixel beyond either end.
using GrowRowFn = void (*)(const uint8_t* state, const uint8_t* above, const uint8_t* at, const uint8_t* below,
                           uint8_t* grow, size_t samples, int channels);
void growRowGeneric(const uint8_t* state, const uint8_t* above, const uint8_t* at, const uint8_t* below,
                    uint8_t* grow, size_t samples, int channels);
void growRowSse41(const uint8_t* state, const uint8_t* above, const uint8_t* at, const uint8_t* below,
                  uint8_t* grow, size_t samples, int channels);

// The images of one frame, of the format the Growth was made for.
struct GrowthImages {
    const uint8_t* state;
    uint8_t* mask;
    uint8_t* grow;
    const uint8_t* in;  // input image 0: byte 3 for AlphaMode::FromInput
};

// The growth pass over bands of rows, each band with its own scratch. A band
// first takes the spread rows of its first and last rows (the rows that its
// neighbours read); after that pass it grows its rows in order, each further
// spread row taken just before it is needed. finish(y) runs as soon as grow
// row y is complete; no band reads state or mask row y after that, so finish
// may rewrite them. The bytes do not depend on the number of bands.
class Growth {
public:
    Growth(const VideoFormat& format, int bands);

    // The two passes, in this order in one runPasses.
    auto edgesPass(const GrowthImages& im, const SpreadRule& rule) const {
        return pass(
            fBands, [this, im, rule](int64_t b0, int64_t b1) {
                for (int64_t b = b0; b < b1; ++b) bandEdges(im, rule, b);
            },
            2 * int64_t(fFormat.width));
    }
    template <class Finish>
    auto rowsPass(const GrowthImages& im, const SpreadRule& rule, Finish finish) const {
        return pass(
            fBands, [this, im, rule, finish](int64_t b0, int64_t b1) {
                for (int64_t b = b0; b < b1; ++b) bandRows(im, rule, b, finish);
            },
            int64_t(fFormat.pixels() / size_t(fBands)));
    }

private:
    enum Slot { kFirst, kLast, kTurn0, kTurns = 3, kSlots = kTurn0 + kTurns };

    bool hasCentres() const { return fFormat.width >= 4 && fFormat.height >= 4; }
    int64_t bandBegin(int64_t b) const { return fFormat.height * b / fBands; }
    uint8_t* slot(int64_t band, int s) const {
        return fSpread.get() + (size_t(band) * kSlots + size_t(s)) * fSlotBytes + size_t(fFormat.channels);
    }
    const uint8_t* zeros() const { return fSpread.get() + size_t(fBands) * kSlots * fSlotBytes + size_t(fFormat.channels); }

    // Fills spread row y and answers whether any sample spread.
    bool spreadRow(const GrowthImages& im, const SpreadRule& rule, int64_t y, uint8_t* spread) const;
    void growRow(const GrowthImages& im, const SpreadRule& rule, int64_t y, const uint8_t* above, const uint8_t* at,
                 const uint8_t* below, bool any) const;
    void bandEdges(const GrowthImages& im, const SpreadRule& rule, int64_t band) const;

    template <class Finish>
    void bandRows(const GrowthImages& im, const SpreadRule& rule, int64_t band, const Finish& finish) const {
        const int64_t y0 = bandBegin(band), y1 = bandBegin(band + 1);
        if (!hasCentres()) {
            // Nothing spreads: the grown image is the state.
            for (int64_t y = y0; y < y1; ++y) {
                growRow(im, rule, y, nullptr, nullptr, nullptr, false);
                finish(y);
            }
            return;
        }
        const uint8_t* above = band > 0 ? slot(band - 1, kLast) : zeros();
        bool anyAbove = band > 0 && fAny[size_t(band - 1) * 2 + kLast];
        const uint8_t* at = slot(band, kFirst);
        bool anyAt = fAny[size_t(band) * 2 + kFirst];
        int turn = 0;
        for (int64_t y = y0; y < y1; ++y) {
            const uint8_t* below = zeros();
            bool anyBelow = false;
            if (y + 1 == y1 - 1) {
                below = slot(band, kLast);
                anyBelow = fAny[size_t(band) * 2 + kLast];
            } else if (y + 1 < y1) {
                uint8_t* row = slot(band, kTurn0 + turn);
                turn = (turn + 1) % kTurns;
                anyBelow = spreadRow(im, rule, y + 1, row);
                below = row;
            } else if (band + 1 < fBands) {
                below = slot(band + 1, kFirst);
                anyBelow = fAny[size_t(band + 1) * 2 + kFirst];
            }
            growRow(im, rule, y, above, at, below, anyAbove || anyAt || anyBelow);
            finish(y);
            above = at, anyAbove = anyAt;
            at = below, anyAt = anyBelow;
        }
    }

    const VideoFormat fFormat;
    const int fBands;
    const size_t fSlotBytes;       // a row and one zero pixel either side
    ZeroedArray<uint8_t> fSpread;  // kSlots rows per band, then a row of zeros
    ZeroedArray<uint8_t> fAny;     // per band: whether its first and last spread rows spread anything
    SpreadRowFn fSpreadRow;
    GrowRowFn fGrowRow;
};

}  // namespace vyr
