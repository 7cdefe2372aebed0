// VyrBloomRise1 through its built library and plugMain only. With "Input
// Blend" 1.0 the new state's colour bytes are the grown image, and with
// "FX Amount" 1.0 the output's are the state: the growth shows as it is.
// At 24 bits "Input Blend" 0 makes the state the input, which sets it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "descriptor_check.h"
#include "hosted_instance.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

enum Param : uint32_t { kInputBlend, kLimitVal, kLimitAdd, kDecrease, kVoidState, kAlphaMode, kFxAmount };

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kBelowHalf = 0.49999997f;  // the float just below 0.5

class BloomRise : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.ok()) << dlerror(); }
    LoadedPlugin plugin{"VyrBloomRise1"};
};

// A w x h frame of one value in every colour byte, pixel (1, 1) another; alpha `alpha`.
Bytes frame(int w, int h, int ch, uint8_t rest, uint8_t centre = 0, uint8_t alpha = 77) {
    Bytes f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = x == 1 && y == 1 ? centre : rest;
            f.insert(f.end(), {v, v, v});
            if (ch == 4) f.push_back(uint8_t(alpha + x + y));
        }
    return f;
}

// A frame from one value per pixel, row by row, the same in every colour byte.
Bytes greys(const std::vector<int>& values, int ch, uint8_t alpha = 77) {
    Bytes f;
    const int w = int(std::sqrt(double(values.size())));
    for (size_t i = 0; i < values.size(); ++i) {
        f.insert(f.end(), 3, uint8_t(values[i]));
        if (ch == 4) f.push_back(uint8_t(alpha + int(i) % w + int(i) / w));
    }
    return f;
}

TEST_F(BloomRise, Descriptor) {
    expectDescriptor(plugin, {"VyrBloomRise1", "zq27", 986,
                              "Make lighter pixels (range tunable) grow in (range tunable) area",
                              {{"Input Blend", 0.5f}, {"Limit Val", 0.6f}, {"Limit Add", 0.05f}, {"Decrease", 0.4f},
                               {"Void State", 1.0f}, {"Alpha Mode", 0.75f}, {"FX Amount", 1.0f}}});
}

// "Limit Val" 0 from a zero state: every centre spreads 12 ("Limit Add"
// 0.05) into its eight neighbours. Centres are rows and columns 1 to 2 of a
// 5 x 5 frame: row and column 3 receive growth, row and column 4 none.
TEST_F(BloomRise, CentresAndTheirNeighbours) {
    const std::vector<int> grown = {12, 24, 24, 12, 0,  //
                                    24, 36, 36, 24, 0,  //
                                    24, 36, 36, 24, 0,  //
                                    12, 24, 24, 12, 0,  //
                                    0,  0,  0,  0,  0};
    for (int ch : {3, 4}) {
        SCOPED_TRACE(ch);
        HostedInstance bloom(plugin, 5, 5, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
        ASSERT_TRUE(bloom.ok());
        bloom.set(kInputBlend, 1.0f).set(kLimitVal, 0.0f);
        // Colour bytes are the grown state; alpha is the input's.
        EXPECT_EQ(bloom.run(frame(5, 5, ch, 90)), greys(grown, ch));
    }
}

// Below 4 pixels wide or high there are no centres: nothing grows.
TEST_F(BloomRise, FramesBelowFourDoNotGrow) {
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{3, 9}, Size{9, 3}, Size{3, 3}, Size{1, 1}}) {
        HostedInstance bloom(plugin, uint32_t(s.w), uint32_t(s.h), FF_DEPTH_24);
        ASSERT_TRUE(bloom.ok());
        bloom.set(kInputBlend, 1.0f).set(kLimitVal, 0.0f);
        const Bytes zeros(size_t(s.w) * size_t(s.h) * 3, 0);
        EXPECT_EQ(bloom.run(zeros), zeros) << s.w << "x" << s.h;
        EXPECT_EQ(bloom.run(Bytes(zeros.size(), 200)), zeros) << s.w << "x" << s.h;
    }
    // 4 x 4 has one centre, pixel (1, 1).
    HostedInstance bloom(plugin, 4, 4, FF_DEPTH_24);
    bloom.set(kInputBlend, 1.0f).set(kLimitVal, 0.0f);
    EXPECT_EQ(bloom.run(frame(4, 4, 3, 0)), greys({12, 12, 12, 0, 12, 0, 12, 0, 12, 12, 12, 0, 0, 0, 0, 0}, 3));
}

// The 4 x 4 frame's one centre is set to `centre` (24 bits, "Input Blend"
// 0), then grows for `frames` frames; answers the value its neighbours show
// after each. Unless set otherwise, "Void State" is 0: a centre that spreads
// latches.
std::vector<int> neighbourGrowth(const LoadedPlugin& plugin, uint8_t centre, int frames,
                                 std::vector<std::pair<Param, float>> params) {
    HostedInstance bloom(plugin, 4, 4, FF_DEPTH_24);
    EXPECT_TRUE(bloom.ok());
    bloom.set(kVoidState, 0.0f);
    for (auto [p, v] : params) bloom.set(p, v);
    bloom.set(kInputBlend, 0.0f).run(frame(4, 4, 3, 0, centre));
    std::vector<int> shown;
    bloom.set(kInputBlend, 1.0f);
    for (int t = 0; t < frames; ++t) {
        const Bytes out = bloom.run(frame(4, 4, 3, 0));
        EXPECT_EQ(out[(1 * 4 + 1) * 3], centre);
        shown.push_back(out[0]);
    }
    return shown;
}

TEST_F(BloomRise, LatchAndRelease) {
    struct Case {
        const char* what;
        uint8_t centre;
        std::vector<std::pair<Param, float>> params;
        std::vector<int> shown;
    };
    const Case cases[] = {
        // The default decay (0.4) keeps 200 latched: it spreads once.
        {"default", 200, {}, {12, 12, 12, 12}},
        {"Decrease 0 releases every latch", 200, {{kDecrease, 0.0f}}, {12, 12, 24, 24, 36}},
        {"Decrease 1.0 at 200: 255 > 153", 200, {{kDecrease, 1.0f}}, {12, 12, 12}},
        {"Decrease 1.0, Limit Val 1.0", 255, {{kDecrease, 1.0f}, {kLimitVal, 1.0f}}, {12, 12, 24, 24, 36}},
        {"Void State exactly 0.5", 200, {{kVoidState, 0.5f}}, {12, 24, 36, 48}},
        {"Void State below 0.5", 200, {{kVoidState, kBelowHalf}}, {12, 12, 12}},
        {"Limit Add 0", 200, {{kLimitAdd, 0.0f}, {kVoidState, 1.0f}}, {0, 0, 0}},
        // NaN: "Void State" off, "Decrease" releases like 0, "Limit Add" adds nothing.
        {"Void State NaN", 200, {{kVoidState, kNaN}}, {12, 12, 12}},
        {"Decrease NaN", 200, {{kDecrease, kNaN}}, {12, 12, 24, 24}},
        {"Limit Add NaN", 200, {{kLimitAdd, kNaN}, {kVoidState, 1.0f}}, {0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(neighbourGrowth(plugin, c.centre, int(c.shown.size()), c.params), c.shown) << c.what;
}

// "Void State" on clears every latch: a latched centre spreads again in the
// first frame with it on, and once more when it is off again.
TEST_F(BloomRise, VoidStateClearsTheLatches) {
    HostedInstance bloom(plugin, 4, 4, FF_DEPTH_24);
    bloom.set(kVoidState, 0.0f).set(kInputBlend, 0.0f).run(frame(4, 4, 3, 0, 200));
    bloom.set(kInputBlend, 1.0f);
    std::vector<int> shown;
    for (float v : {0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) shown.push_back(bloom.set(kVoidState, v).run(frame(4, 4, 3, 0))[0]);
    EXPECT_EQ(shown, (std::vector<int>{12, 12, 24, 36, 36}));
}

// A latched centre is released once its value is 96 or less (96 * 26214 >> 14
// is 153) and stays latched at 97: only a released one spreads again.
TEST_F(BloomRise, ReleasedAt96NotAt97) {
    for (uint8_t x : {96, 97}) {
        SCOPED_TRACE(int(x));
        HostedInstance bloom(plugin, 4, 4, FF_DEPTH_24);
        bloom.set(kVoidState, 0.0f).set(kInputBlend, 0.0f);
        bloom.run(frame(4, 4, 3, 0, 200));
        bloom.run(frame(4, 4, 3, 0, x));  // 200 spreads and latches; the state becomes x
        bloom.set(kInputBlend, 1.0f);
        EXPECT_EQ(bloom.run(frame(4, 4, 3, 0)), frame(4, 4, 3, 0, x));  // x is tested: below the limit
        bloom.set(kInputBlend, 0.0f).run(frame(4, 4, 3, 0, 200));
        bloom.set(kInputBlend, 1.0f);
        const int n = x == 96 ? 12 : 0;
        EXPECT_EQ(bloom.run(frame(4, 4, 3, 0)), greys({n, n, n, 0, n, 200, n, 0, n, n, n, 0, 0, 0, 0, 0}, 3));
    }
}

// "Limit Val" NaN spreads every sample, as 0 does, and never releases one.
TEST_F(BloomRise, NaNLimitSpreadsEverySample) {
    HostedInstance bloom(plugin, 4, 4, FF_DEPTH_24);
    bloom.set(kInputBlend, 1.0f).set(kLimitVal, kNaN).set(kVoidState, 0.0f);
    const Bytes once = greys({12, 12, 12, 0, 12, 0, 12, 0, 12, 12, 12, 0, 0, 0, 0, 0}, 3);
    EXPECT_EQ(bloom.run(frame(4, 4, 3, 0)), once);
    EXPECT_EQ(bloom.run(frame(4, 4, 3, 0)), once);
}

// The mixes by amount: 24-bit pixels compose with over, 32-bit with atop
// (colour bytes 0 at amount 0); the alpha byte is always the input's. A NaN
// amount mixes as 0.
TEST_F(BloomRise, Amounts) {
    const Bytes in32 = frame(6, 5, 4, 180, 40);
    const Bytes in24 = frame(6, 5, 3, 180, 40);
    Bytes black32 = in32;
    for (size_t i = 0; i < black32.size(); ++i) black32[i] = i % 4 == 3 ? in32[i] : 0;
    for (float amount : {0.0f, kNaN}) {
        SCOPED_TRACE(amount);
        HostedInstance bloom24(plugin, 6, 5, FF_DEPTH_24), bloom32(plugin, 6, 5, FF_DEPTH_32);
        bloom24.set(kFxAmount, amount);
        bloom32.set(kFxAmount, amount);
        EXPECT_EQ(bloom24.run(in24), in24);
        EXPECT_EQ(bloom32.run(in32), black32);
        // "Input Blend" 0 at 32 bits turns the state's colour bytes to 0.
        HostedInstance state32(plugin, 6, 5, FF_DEPTH_32);
        state32.set(kInputBlend, amount);
        EXPECT_EQ(state32.run(in32), black32);
        EXPECT_EQ(state32.run(in32), black32);
    }
    // "FX Amount" 1.0 shows the state: "Input Blend" 1.0 keeps it zero here.
    HostedInstance bloom(plugin, 6, 5, FF_DEPTH_32);
    bloom.set(kInputBlend, 1.0f);
    EXPECT_EQ(bloom.run(in32), black32);
}

}  // namespace
}  // namespace vyr::test
