// VyrBloomRise1's own images, which no host sees: byte 3 of the grown image
// under each alpha mode, and the spread mask.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bloom_probe.h"
#include "effect_rig.h"

namespace vyr::test {
namespace {

using Rig = EffectRig<BloomProbe>;

// A 4 x 4 frame, colour bytes 50, byte 3 of pixel i = 100 + i.
Bytes input4x4() {
    Bytes f;
    for (int i = 0; i < 16; ++i) f.insert(f.end(), {50, 50, 50, uint8_t(100 + i)});
    return f;
}

Bytes alphaBytes(const Bytes& image) {
    Bytes a;
    for (size_t i = 3; i < image.size(); i += 4) a.push_back(image[i]);
    return a;
}

// In a 4 x 4 frame the one centre is pixel 5 (1, 1); its block is pixels
// 0-2, 4-6 and 8-10. "Limit Val" 0 makes every sample of a zero state spread.
TEST(BloomAlpha, ByteThreeOfTheGrownImageByMode) {
    const Bytes fromInput = {100, 101, 102, 0, 104, 105, 106, 0, 108, 109, 110, 0, 0, 0, 0, 0};
    const Bytes asChannel = {12, 12, 12, 0, 12, 0, 12, 0, 12, 12, 12, 0, 0, 0, 0, 0};
    const Bytes opaque = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};
    struct Case {
        float mode;
        const Bytes& alpha;
    };
    for (const Case& c : {Case{0.0f, fromInput}, Case{0.49999997f, fromInput}, Case{0.5f, asChannel},
                          Case{0.99999994f, asChannel}, Case{1.0f, opaque}, Case{std::nanf(""), opaque}}) {
        SCOPED_TRACE(c.mode);
        Rig rig(4, 4, FF_DEPTH_32);
        rig.set(BloomRise1::kLimitVal, 0.0f).set(BloomRise1::kAlphaMode, c.mode);
        const Bytes in = input4x4();
        const Bytes out = rig.run(in);
        EXPECT_EQ(alphaBytes(rig.grow()), c.alpha);
        // Neither the state nor the output takes it: both keep the input's.
        EXPECT_EQ(alphaBytes(rig.state()), alphaBytes(in));
        EXPECT_EQ(alphaBytes(out), alphaBytes(in));
    }
}

// With "Void State" off a sample that spreads latches; an untested byte 3
// keeps its mask byte.
TEST(BloomMask, SpreadingSamplesLatch) {
    for (float mode : {0.0f, 0.5f}) {
        Rig rig(4, 4, FF_DEPTH_32);
        rig.set(BloomRise1::kLimitVal, 0.0f).set(BloomRise1::kVoidState, 0.0f).set(BloomRise1::kAlphaMode, mode);
        rig.run(input4x4());
        Bytes mask(16 * 4, 0);
        for (int b = 0; b < (mode == 0.5f ? 4 : 3); ++b) mask[5 * 4 + size_t(b)] = 1;
        EXPECT_EQ(rig.mask(), mask) << mode;
    }
}

}  // namespace
}  // namespace vyr::test
