// The pulse rule shared by the pulse effects: a key inside a range captures
// the input; outside it a phase counter falls by a step per frame and weighs
// the held value against the live input through a sine table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixel_case.h"
#include "buffer.h"
#include "wrap_math.h"

namespace vyr {

struct PulseBand {
    int32_t rangeLo;     // capture when rangeLo < key < rangeHi
    int32_t rangeHi;
    int32_t phaseStep;   // fall of the counter per frame
    int32_t phaseScale;  // counter at capture = key * phaseScale
};

constexpr int kPulseTableSize = 65536;

// S[i] = trunc(127 * sin(2 pi i / 8192) + 128): eight periods, values 1..255.
// The same for every instance: built once, on first use.
const int32_t* pulseTable();

constexpr int32_t kCapture = -1;

// Advances one counter: answers kCapture, 0 when the pulse has expired, or the
// weight S[phase] of the held value. The arithmetic wraps in 32 bits, so every
// integer a parameter can give keeps the table index in bounds.
inline int32_t pulseStep(int32_t key, int32_t& phase, const PulseBand& band, const int32_t* table) {
    if (band.rangeLo < key && key < band.rangeHi) {
        phase = wrapMul(key, band.phaseScale);
        return kCapture;
    }
    const int32_t t = wrapSub(phase, band.phaseStep);
    if (t <= 0) {
        phase = 0;
        return 0;
    }
    phase = t & 0xFFFF;
    return table[phase];
}

// One byte of the effect image for a weight from pulseStep: a capture holds
// the input; otherwise the input moves toward the held value by weight / 256.
inline uint8_t pulseByte(int32_t weight, uint8_t input, uint8_t& held) {
    if (weight == kCapture) {
        held = input;
        return input;
    }
    return uint8_t(input + (((held - input) * weight) >> 8));
}

// Byte 3 of held and effect pixel in the modes that do not pulse it.
template <AlphaMode Mode>
inline void fixedAlpha(const uint8_t* input, uint8_t* held, uint8_t* effect) {
    static_assert(Mode != AlphaMode::AsChannel);
    held[3] = effect[3] = Mode == AlphaMode::Opaque ? uint8_t(255) : input[3];
}

// Where a counter's key comes from: the luma of its pixel (one key, counter
// and band per pixel) or the byte itself (one of each per byte).
enum class PulseKey { Luma, Byte };

// One frame's pixel work: the images, keys, counters and bands of the rule,
// pixel i of each.
struct PulseWork {
    const uint8_t* input;
    const uint8_t* luma;  // the keys by luma
    uint8_t* held;
    uint8_t* effect;
    int32_t* phase[4];    // the counters of bytes 0 to 3; by luma only the first
    PulseBand band[4];    // likewise
    const int32_t* table;
};

// One pixel of held and effect image. Bytes 0 to 2, and byte 3 when alpha is
// a channel, follow the rule; otherwise byte 3 is 255 or the input's.
template <PulseKey Key, int Ch, AlphaMode Mode>
inline void pulsePixel(const PulseWork& w, size_t i) {
    constexpr int kPulsed = Ch == 4 && Mode == AlphaMode::AsChannel ? 4 : 3;
    const uint8_t* in = w.input + i * Ch;
    uint8_t* c = w.held + i * Ch;
    uint8_t* e = w.effect + i * Ch;
    if constexpr (Key == PulseKey::Luma) {
        const int32_t weight = pulseStep(w.luma[i], w.phase[0][i], w.band[0], w.table);
        for (int b = 0; b < kPulsed; ++b) e[b] = pulseByte(weight, in[b], c[b]);
    } else {
        for (int b = 0; b < kPulsed; ++b) e[b] = pulseByte(pulseStep(in[b], w.phase[b][i], w.band[b], w.table), in[b], c[b]);
    }
    if constexpr (Ch == 4 && Mode != AlphaMode::AsChannel) fixedAlpha<Mode>(in, c, e);
}

// The rule over the pixels [begin, end) of one case.
using PulseSpan = void (*)(const PulseWork& work, size_t begin, size_t end);

struct PulseGenericPath {
    template <PulseKey Key, int Ch, AlphaMode Mode>
    static void span(const PulseWork& work, size_t begin, size_t end) {
        // A local copy keeps its pointers in registers: the byte stores cannot alias it.
        const PulseWork w = work;
        for (size_t i = begin; i < end; ++i) pulsePixel<Key, Ch, Mode>(w, i);
    }
};

// A path's span for the case of a frame: 3-byte pixels, or 4-byte pixels in
// one of the alpha modes; null for any other pixel size.
template <class Path>
PulseSpan selectPulseSpan(PulseKey key, int ch, AlphaMode mode) {
    return key == PulseKey::Luma ? spanForCase<PulseSpan, Path, PulseKey::Luma>(ch, mode)
                                 : spanForCase<PulseSpan, Path, PulseKey::Byte>(ch, mode);
}

// The two paths; both give the same bytes and counters for every parameter,
// since the SSE4.1 one keeps the rule's wrapping 32-bit arithmetic in its lanes.
inline PulseSpan pulseSpanGeneric(PulseKey key, int ch, AlphaMode mode) {
    return selectPulseSpan<PulseGenericPath>(key, ch, mode);
}
PulseSpan pulseSpanSse41(PulseKey key, int ch, AlphaMode mode);

using PulseSpanSelector = PulseSpan (*)(PulseKey key, int ch, AlphaMode mode);

}  // namespace vyr
