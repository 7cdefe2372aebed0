// A pulse effect with its state in view of the tests.
#pragma once

#include "beam_pulse1.h"
#include "beam_pulse2.h"

namespace vyr::test {

template <class E>
struct PulseProbe : E {
    using E::E;
    using PulseEffect::fHeldFrame;
    using PulseEffect::fPhase;
    using PulseEffect::fPulseFrame;
    using PulseEffect::fPulseTable;
};

}  // namespace vyr::test
