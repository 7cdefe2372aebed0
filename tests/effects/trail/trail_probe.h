// A trail effect with its state in view of the tests.
#pragma once

#include "trail_decay1.h"
#include "trail_decay2.h"

namespace vyr::test {

template <class E>
struct TrailProbe : E {
    using E::E;
    using TrailEffect::fPrevFrame;
    using TrailEffect::fTrailFrame;
};

}  // namespace vyr::test
