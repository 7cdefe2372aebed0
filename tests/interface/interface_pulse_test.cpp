// The pulse plug-ins through their built libraries and plugMain only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "descriptor_check.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

struct PulsePlugin {
    ExpectedDescriptor descriptor;
    uint32_t alphaModeIndex;
    // The pulse of grey 200 seen over grey 10 and grey 255 in the next frame.
    uint8_t overDark, overWhite;
    bool opaqueAtAlphaModeOne;
};

constexpr const char* kDescription = "Repeats/pulsates the brightest areas of the input";

const PulsePlugin kPlugins[] = {
    {{"VyrBeamPulse1", "zq1d", 898, kDescription,
      {{"Range Min", 0.5f}, {"Range Max", 1.0f}, {"Fade", 0.25f}, {"Length", 1.0f}, {"Alpha Mode", 0.75f},
       {"FX Amount", 1.0f}}},
     4, 86, 232, true},  // counter 65536 - 256, weight 103
    {{"VyrBeamPulse2", "zq9e", 894, kDescription,
      {{"Range Min R", 0.5f}, {"Range Min G", 0.5f}, {"Range Min B", 0.5f}, {"Range Min A", 0.5f},
       {"Range Max R", 1.0f}, {"Range Max G", 1.0f}, {"Range Max B", 1.0f}, {"Range Max A", 1.0f},
       {"Fade R", 0.25f}, {"Fade G", 0.25f}, {"Fade B", 0.25f}, {"Fade A", 0.25f},
       {"Length R", 1.0f}, {"Length G", 1.0f}, {"Length B", 1.0f}, {"Length A", 1.0f},
       {"Alpha Mode", 0.75f}, {"FX Amount", 1.0f}}},
     16, 197, 200, false},  // counter 200 * 255 - 63, weight 252
};

class PulseInterface : public testing::TestWithParam<PulsePlugin> {
protected:
    void SetUp() override { ASSERT_TRUE(plugin.ok()) << dlerror(); }

    LoadedPlugin plugin{GetParam().descriptor.name};
};

std::vector<uint8_t> greys(std::initializer_list<uint8_t> values, int ch, uint8_t alpha = 255) {
    std::vector<uint8_t> f;
    for (uint8_t v : values) {
        for (int b = 0; b < 3; ++b) f.push_back(v);
        if (ch == 4) f.push_back(alpha);
    }
    return f;
}

TEST_P(PulseInterface, Descriptor) { expectDescriptor(plugin, GetParam().descriptor); }

// Grey 200 is captured; one frame later its held colour shows over the input
// by the weight of the first pulse step.
TEST_P(PulseInterface, OnePulse) {
    const PulsePlugin& p = GetParam();
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        const int ch = depth == FF_DEPTH_32 ? 4 : 3;
        FFInstanceID inst = plugin.instantiate(2, 1, depth);
        ASSERT_NE(inst, nullptr);
        std::vector<uint8_t> frame = greys({200, 200}, ch), first = frame;
        ASSERT_EQ(plugin.processFrame(inst, frame), FF_SUCCESS);
        EXPECT_EQ(frame, first);
        frame = greys({10, 255}, ch);
        ASSERT_EQ(plugin.processFrame(inst, frame), FF_SUCCESS);
        EXPECT_EQ(frame, greys({p.overDark, p.overWhite}, ch));
        EXPECT_EQ(plugin.deInstantiate(inst), FF_SUCCESS);
    }
}

// Two instances fed the same frames, one in place and one by copy, give the
// same outputs frame after frame.
TEST_P(PulseInterface, CopyMatchesInPlace) {
    FFInstanceID inPlace = plugin.instantiate(3, 2, FF_DEPTH_32);
    FFInstanceID copying = plugin.instantiate(3, 2, FF_DEPTH_32);
    ASSERT_NE(inPlace, nullptr);
    ASSERT_NE(copying, nullptr);
    const std::vector<uint8_t> inputs[] = {
        {200, 130, 250, 180, 10, 240, 128, 90, 255, 255, 0, 1, 140, 160, 180, 200, 0, 0, 0, 0, 129, 129, 129, 129},
        {10, 20, 30, 40, 255, 255, 255, 255, 12, 34, 56, 78, 255, 0, 255, 0, 90, 80, 70, 60, 1, 2, 3, 4},
        {0, 0, 0, 0, 9, 9, 9, 9, 250, 250, 250, 250, 100, 100, 100, 100, 5, 6, 7, 8, 200, 10, 200, 10},
    };
    for (const auto& in : inputs) {
        std::vector<uint8_t> frame = in, out(in.size(), 0x5A);
        ASSERT_EQ(plugin.processFrame(inPlace, frame), FF_SUCCESS);
        ASSERT_EQ(plugin.processFrameCopy(copying, in, out), FF_SUCCESS);
        EXPECT_EQ(out, frame);
    }
    plugin.deInstantiate(inPlace);
    plugin.deInstantiate(copying);
}

// At 32 bits the output alpha is the input's, except in VyrBeamPulse1 at
// "Alpha Mode" 1.0, where it is 255.
TEST_P(PulseInterface, AlphaModeOutputAlpha) {
    const PulsePlugin& p = GetParam();
    for (float mode : {0.0f, 0.5f, 0.75f, 1.0f}) {
        SCOPED_TRACE(mode);
        FFInstanceID inst = plugin.instantiate(2, 1, FF_DEPTH_32);
        ASSERT_NE(inst, nullptr);
        plugin.setParameter(inst, p.alphaModeIndex, mode);
        const uint8_t expected = mode == 1.0f && p.opaqueAtAlphaModeOne ? 255 : 77;
        for (uint8_t v : {200, 255}) {
            std::vector<uint8_t> frame = greys({v, 10}, 4, 77);
            ASSERT_EQ(plugin.processFrame(inst, frame), FF_SUCCESS);
            EXPECT_EQ(frame[3], expected);
            EXPECT_EQ(frame[7], expected);
        }
        plugin.deInstantiate(inst);
    }
}

INSTANTIATE_TEST_SUITE_P(Pulse, PulseInterface, testing::ValuesIn(kPlugins),
                         [](const testing::TestParamInfo<PulsePlugin>& info) { return std::string(info.param.descriptor.name); });

}  // namespace
}  // namespace vyr::test
