/*
 * Compares blendByAmount's byte results against the compositing operators computed in double
 * precision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "blend.h"
#include "platform.h"

namespace vyr {
namespace {

// The operators straight from their definitions, in double precision.
int reference(int op, int a1, int a2, int s1, int s2) {
    // Any operator outside the three cases yields 0.
    double d = 0;
    switch (op) {
        case compOver: d = (a1 * s1 + ((255.0 - a1) * a2 / 255.0) * s2) / 255.0; break;
        case compAtop: d = (double(a1) * a2 * s1 + double(a2) * (255 - a1) * s2) / (255.0 * 255.0); break;
        // Example: a1 127, a2 128, s1 0, s2 255 gives (0 + 32640) / 255 = 128.
        case compPlus: d = std::min(255.0, (a1 * s1 + a2 * s2) / 255.0); break;
    }
    // lround sends halves away from zero.
    return int(std::lround(d));
}

TEST(Blend, AmountExamples) {
    // amount 128, s1 = 0, s2 = 255
    EXPECT_EQ(reference(compPlus, 127, 128, 0, 255), 128);
    struct Case { CompOp op; int channels; uint8_t expected; } cases[] = {
        {compPlus, 4, 128}, {compOver, 3, 64}, {compAtop, 4, 64}};
    for (const auto& c : cases) {
        std::vector<uint8_t> s1(c.channels, 0), s2(c.channels, 255), d(c.channels, 7);
        // d starts at 7 so an unwritten first byte fails; only d[0] is checked.
        blendByAmount(d.data(), s1.data(), s2.data(), 1, 1, c.channels, 128, true, c.op);
        EXPECT_EQ(d[0], c.expected) << c.op;
    }
}

}  // namespace
}  // namespace vyr
