// The mosaic effect with its state in view of the tests.
#pragma once

#include "cell_stall1.h"

namespace vyr::test {

struct CellStallProbe : CellStall1 {
    using CellStall1::CellStall1;
    using CellStall1::fDelayRing;
    using CellStall1::fEffectFrame;
    using CellStall1::fRingSlot;
};

}  // namespace vyr::test
