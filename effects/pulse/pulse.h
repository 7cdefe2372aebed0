// The pulse rule shared by the pulse effects: a key inside a range captures
// the input; outside it a phase counter falls by a step per frame and weighs
// the held value against the live input through a sine table.
#pragma once

#include <cstdint>

#include "alpha_mode.h"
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
ZeroedArray<int32_t> makePulseTable();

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

}  // namespace vyr
