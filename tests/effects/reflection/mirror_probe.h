// A mirror effect with its state in view of the tests.
#pragma once

#include "mirror_self1.h"
#include "mirror_tints1.h"
#include "mirror_wait1.h"

namespace vyr::test {

template <class E>
struct MirrorProbe : E {
    using E::E;
    using MirrorEffect::fEffectFrame;
    using MirrorEffect::fMap;
};

struct MirrorWait1Probe : MirrorProbe<MirrorWait1> {
    using MirrorProbe::MirrorProbe;
    using MirrorWait1::fDelayRing;
    using MirrorWait1::fRingPhase;
    using MirrorWait1::fRingSlot;
};

}  // namespace vyr::test
