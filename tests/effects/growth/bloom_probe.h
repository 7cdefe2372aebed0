// The growth effect with its state in view of the tests.
#pragma once

#include "bloom_rise1.h"

namespace vyr::test {

struct BloomProbe : BloomRise1 {
    using BloomRise1::BloomRise1;
    using BloomRise1::fGrowFrame;
    using BloomRise1::fSpreadMask;
    using BloomRise1::fStateFrame;
};

}  // namespace vyr::test
