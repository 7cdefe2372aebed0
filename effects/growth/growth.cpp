#include "growth.h"

#include <algorithm>

#include "platform.h"
#include "wrap_math.h"

namespace vyr {

SpreadRule makeSpreadRule(int32_t spreadLimit, int32_t spreadAdd, int32_t decayFactor, bool voidOn,
                          AlphaMode alpha) {
    SpreadRule rule{};
    // A clamped value scales to 0..255; NaN gives INT32_MIN, which every
    // sample reaches, as it reaches 0.
    rule.spreadFrom = uint8_t(std::clamp<int32_t>(spreadLimit, 0, 255));
    // min(s + INT32_MIN, 255) written back as a byte is s: a NaN add adds nothing.
    rule.add = spreadAdd >= 0 && spreadAdd <= 255 ? uint8_t(spreadAdd) : 0;
    rule.latch = !voidOn;
    rule.alpha = alpha;
    // The decayed value grows with s for every decayFactor, NaN's INT32_MIN
    // included (it gives 0 or a negative value), so the released samples
    // are those up to a bound.
    rule.stayAbove = -1;
    for (int32_t s = 0; s < 256; ++s) {
        const int32_t d = std::min(wrapMul(s, decayFactor) >> 14, int32_t(255));
        if (d <= spreadLimit) rule.stayAbove = int16_t(s);
    }
    return rule;
}

bool spreadRowGeneric(const uint8_t* state, uint8_t* mask, uint8_t* spread, size_t pixels, int channels,
                      const SpreadRule& rule) {
    return spreadSamples(state, mask, spread, pixels * size_t(channels), channels == 4 && !testsAlpha(rule, channels),
                         rule);
}

void growRowGeneric(const uint8_t* state, const uint8_t* above, const uint8_t* at, const uint8_t* below,
                    uint8_t* grow, size_t samples, int channels) {
    // A signed index: the neighbours left of sample 0 lie at a negative offset.
    const ptrdiff_t c = channels;
    for (ptrdiff_t i = 0; i < ptrdiff_t(samples); ++i) {
        const unsigned sum = state[i] + above[i - c] + above[i] + above[i + c] + at[i - c] + at[i + c] +
                             below[i - c] + below[i] + below[i + c];
        grow[i] = uint8_t(std::min(sum, 255u));
    }
}

Growth::Growth(const VideoFormat& format, int bands)
    : fFormat(format),
      fBands(std::clamp(bands, 1, std::max(format.height, 1))),
      fSlotBytes((size_t(format.width) + 2) * size_t(format.channels)),
      // A frame without centres needs no spread rows.
      fSpread(hasCentres() ? (size_t(fBands) * kSlots + 1) * fSlotBytes : 0),
      fAny(size_t(fBands) * 2),
      fSpreadRow(pickPath<SpreadRowFn>(spreadRowGeneric, VYR_SSE41(spreadRowSse41))),
      fGrowRow(pickPath<GrowRowFn>(growRowGeneric, VYR_SSE41(growRowSse41))) {}

bool Growth::spreadRow(const GrowthImages& im, const SpreadRule& rule, int64_t y, uint8_t* spread) const {
    const size_t ch = size_t(fFormat.channels), w = size_t(fFormat.width);
    // Centres: rows 1 to H - 3, columns 1 to W - 3.
    if (!hasCentres() || y < 1 || y > fFormat.height - 3) {
        std::memset(spread, 0, w * ch);
        return false;
    }
    const size_t row = size_t(y) * w * ch;
    std::memset(spread, 0, ch);
    std::memset(spread + (w - 2) * ch, 0, 2 * ch);
    return fSpreadRow(im.state + row + ch, im.mask + row + ch, spread + ch, w - 3, fFormat.channels, rule);
}

void Growth::growRow(const GrowthImages& im, const SpreadRule& rule, int64_t y, const uint8_t* above,
                     const uint8_t* at, const uint8_t* below, bool any) const {
    const size_t ch = size_t(fFormat.channels), w = size_t(fFormat.width);
    const size_t row = size_t(y) * w * ch;
    if (any)
        fGrowRow(im.state + row, above, at, below, im.grow + row, w * ch, fFormat.channels);
    else
        std::memcpy(im.grow + row, im.state + row, w * ch);
    // An untested byte 3 of every pixel in a centre's 3 x 3 block (rows 0 to
    // H - 2, columns 0 to W - 2) is the input's or 255.
    if (ch != 4 || rule.alpha == AlphaMode::AsChannel || !hasCentres() || y > fFormat.height - 2) return;
    uint8_t* g = im.grow + row;
    if (rule.alpha == AlphaMode::FromInput) {
        const uint8_t* in = im.in + row;
        for (size_t x = 0; x + 1 < w; ++x) g[x * 4 + 3] = in[x * 4 + 3];
    } else {
        for (size_t x = 0; x + 1 < w; ++x) g[x * 4 + 3] = 255;
    }
}

void Growth::bandEdges(const GrowthImages& im, const SpreadRule& rule, int64_t band) const {
    if (!hasCentres()) return;
    const int64_t y0 = bandBegin(band), y1 = bandBegin(band + 1);
    fAny[size_t(band) * 2 + kFirst] = spreadRow(im, rule, y0, slot(band, kFirst));
    if (y1 - y0 > 1) {
        fAny[size_t(band) * 2 + kLast] = spreadRow(im, rule, y1 - 1, slot(band, kLast));
    } else {
        std::memcpy(slot(band, kLast), slot(band, kFirst), size_t(fFormat.width) * size_t(fFormat.channels));
        fAny[size_t(band) * 2 + kLast] = fAny[size_t(band) * 2 + kFirst];
    }
}

}  // namespace vyr
