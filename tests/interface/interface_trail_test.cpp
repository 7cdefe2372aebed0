// The change-trail plug-ins through their built libraries.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "descriptor_check.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

const ExpectedDescriptor kTrailPlugins[] = {
    {"VyrTrailDecay1", "zq22", 886, "Remembers changes in input pixeldata and fades them out with a delay/trail",
     {{"Detect Range", 0.5f}, {"Life Fade", 0.05f}, {"Input Mix", 0.5f}, {"Front Col Red", 1.0f},
      {"Front Col Green", 1.0f}, {"Front Col Blue", 1.0f}, {"Back Col Red", 0.0f}, {"Back Col Green", 0.0f},
      {"Back Col Blue", 0.0f}, {"Front Col Alpha", 1.0f}, {"Back Col Alpha", 0.0f}, {"Alpha Mode", 0.75f},
      {"FX Amount", 1.0f}}},
    {"VyrTrailDecay2", "zq23", 884,
     "Remembers changes in input pixeldata and fades them out with a delay/trail - variation 2",
     {{"Range Red", 0.7f},        {"Range Green", 0.5f},      {"Range Blue", 0.4f},      {"Range Alpha", 0.4f},
      {"Life Fade Red", 0.06f},   {"Life Fade Green", 0.03f}, {"Life Fade Blue", 0.02f}, {"Life Fade Alpha", 0.06f},
      {"Inp Mix Red", 0.5f},      {"Inp Mix Green", 0.5f},    {"Inp Mix Blue", 0.5f},    {"Inp Mix Alpha", 0.5f},
      {"Front Red", 0.3f},        {"Front Green", 0.3f},      {"Front Blue", 0.3f},      {"Front Alpha", 1.0f},
      {"Back Red", 0.3f},         {"Back Green", 0.3f},       {"Back Blue", 0.3f},       {"Back Alpha", 1.0f},
      {"Alpha Mode", 0.75f},      {"FX Amount", 1.0f}}},
};

TEST(InterfaceTrail, Descriptors) {
    for (const ExpectedDescriptor& e : kTrailPlugins) {
        SCOPED_TRACE(e.name);
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        expectDescriptor(p, e);
    }
}

// Two 32-bit frames through processFrame with the defaults: the first
// stamps against a black frame, the second stamps changes and fades the rest.
TEST(InterfaceTrail, TrailThroughProcessFrame) {
    struct Case { const char* plugin; Bytes first, firstOut, second, secondOut; } cases[] = {
        // Grey key, threshold 16: key 16 stamps 135 and then fades by 2; key 15 stays 0.
        {"VyrTrailDecay1", {16, 16, 16, 9, 15, 15, 15, 9}, {135, 135, 135, 9, 0, 0, 0, 9},
         {16, 16, 16, 9, 15, 15, 15, 9}, {133, 133, 133, 9, 0, 0, 0, 9}},
        // Thresholds B 12, G 16, R 22; going black stamps 38 where a byte fell by its threshold.
        {"VyrTrailDecay2", {12, 15, 22, 200, 11, 16, 21, 200}, {39, 0, 41, 200, 0, 40, 0, 200},
         {0, 0, 0, 200, 0, 0, 0, 200}, {38, 0, 38, 200, 0, 38, 0, 200}},
    };
    const auto rows = [](const Bytes& pair) {  // a 4 x 2 frame of the two pixels
        Bytes frame;
        for (int i = 0; i < 4; ++i) frame.insert(frame.end(), pair.begin(), pair.end());
        return frame;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plugin);
        LoadedPlugin p(c.plugin);
        ASSERT_TRUE(p.ok()) << dlerror();
        FFInstanceID inst = p.instantiate(4, 2, FF_DEPTH_32);
        ASSERT_NE(inst, nullptr);
        Bytes frame = rows(c.first);
        ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
        EXPECT_EQ(frame, rows(c.firstOut));
        frame = rows(c.second);
        ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
        EXPECT_EQ(frame, rows(c.secondOut));
        EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
    }
}

// The same frames through processFrame on one instance and processFrameCopy
// on another give the same outputs, frame after frame.
TEST(InterfaceTrail, ProcessFrameCopyAgreesWithProcessFrame) {
    std::mt19937 rng(3);
    for (const ExpectedDescriptor& e : kTrailPlugins) {
        for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
            SCOPED_TRACE(std::string(e.name) + (depth == FF_DEPTH_32 ? " 32" : " 24"));
            LoadedPlugin p(e.name);
            ASSERT_TRUE(p.ok()) << dlerror();
            const uint32_t w = 7, h = 3;
            FFInstanceID inPlace = p.instantiate(w, h, depth), copying = p.instantiate(w, h, depth);
            ASSERT_NE(inPlace, nullptr);
            ASSERT_NE(copying, nullptr);
            const size_t n = size_t(w) * h * (depth == FF_DEPTH_32 ? 4 : 3);
            Bytes input(n);
            for (int frame = 0; frame < 5; ++frame) {
                for (uint8_t& b : input) b = rng() % 4 ? b : uint8_t(rng());  // a quarter of the bytes change
                Bytes a = input, b(n, 0xCD);
                ASSERT_EQ(p.processFrame(inPlace, a), FF_SUCCESS);
                ASSERT_EQ(p.processFrameCopy(copying, input, b), FF_SUCCESS);
                EXPECT_EQ(a, b) << frame;
            }
            p.deInstantiate(inPlace);
            p.deInstantiate(copying);
        }
    }
}

}  // namespace
}  // namespace vyr::test
