// The reflection-map plug-ins through their built libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "caller_frame_set.h"
#include "descriptor_check.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

const ExpectedDescriptor kMirrorPlugins[] = {
    {"VyrMirrorSelf1", "zq1a", 887, "input used as reflectionmap on itself. TIP: preblur input",
     {{"FX Amount", 0.8f}, {"Zoom", 0.5f}, {"Feedback", 0.0f}}},
    {"VyrMirrorTints1", "zq1b", 882,
     "input used as reflectionmap on itself, colors R G B separatable. TIP: preblur input",
     {{"FX Amount", 0.8f}, {"Zoom Red", 0.3f}, {"Zoom Green", 0.37f}, {"Zoom Blue", 0.48f}}},
    {"VyrMirrorWait1", "zq1c", 934, "input used as reflectionmap on itself, with delay buffer. TIP: preblur input",
     {{"FX Amount", 0.8f}, {"Zoom", 0.3f}, {"Delay", 1.0f}, {"Delay FPS", 1.0f}}},
};

TEST(InterfaceMirror, Descriptors) {
    for (const ExpectedDescriptor& e : kMirrorPlugins) {
        SCOPED_TRACE(e.name);
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        expectDescriptor(p, e);
    }
}

// A NaN parameter scales to INT32_MIN, which the wrapping arithmetic carries:
// "FX Amount" NaN mixes with weight 0, so the output is the input, whatever
// the other parameters are.
TEST(InterfaceMirror, NanAmountGivesTheInput) {
    for (const ExpectedDescriptor& e : kMirrorPlugins) {
        SCOPED_TRACE(e.name);
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        FFInstanceID inst = p.instantiate(23, 9, FF_DEPTH_32);
        ASSERT_NE(inst, nullptr);
        for (uint32_t i = 0; i < e.params.size(); ++i) p.setParameter(inst, i, std::nanf(""));
        for (int f = 0; f < 3; ++f) {
            const Bytes in = pattern(23 * 9 * 4, f);
            Bytes frame = in;
            ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
            EXPECT_EQ(frame, in) << f;
        }
        EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
    }
}

TEST(InterfaceMirror, SelfOffersNoFrameSets) {
    LoadedPlugin p("VyrMirrorSelf1");
    ASSERT_TRUE(p.ok()) << dlerror();
    FFInstanceID inst = p.instantiate(4, 4, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    CallerFrameSet caller(4, 4, 4);
    StderrCapture boxes;
    EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_FAIL);
    EXPECT_EQ(p.callU(FF_GETPARAMETERTYPE, 0), FF_TYPE_STANDARD) << "code 15 is its highest";
    EXPECT_EQ(boxes.text(), "");
    EXPECT_EQ(caller.out, Bytes(caller.out.size(), 0x33));
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

// 640 x 480, pixel (0, 0) with blue 0 and then 255: its blue comes from input
// pixel (321, 240), then (15, 46), through processFrame.
TEST(InterfaceMirror, TintsBlueOfTheVgaCorner) {
    LoadedPlugin p("VyrMirrorTints1");
    ASSERT_TRUE(p.ok()) << dlerror();
    FFInstanceID inst = p.instantiate(640, 480, FF_DEPTH_24);
    ASSERT_NE(inst, nullptr);
    p.setParameter(inst, 0, 1.0f);
    struct Case { uint8_t blue; size_t source; } cases[] = {{0, 240 * 640 + 321}, {255, 46 * 640 + 15}};
    for (const Case& c : cases) {
        Bytes frame = pattern(640 * 480 * 3, 2);
        frame[0] = c.blue;
        const uint8_t expected = frame[c.source * 3];
        ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
        EXPECT_EQ(frame[0], expected) << int(c.blue);
    }
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

// Paints a caller's frame set of 8 x 1 pixels at 32 bits: image 0 with pixel
// 0 black (byte 3 77) and column x of colour (30 x, 7, 9), image 1 white.
void paintTwoImages(CallerFrameSet& caller) {
    std::fill(caller.in.begin(), caller.in.end(), 0);
    for (size_t x = 1; x < 8; ++x) caller.in[x * 4] = uint8_t(x * 30), caller.in[x * 4 + 1] = 7, caller.in[x * 4 + 2] = 9;
    caller.in[3] = 77;
    std::fill(caller.in1.begin(), caller.in1.end(), 255);
}

TEST(InterfaceMirror, WaitMapsByInputImageOne) {
    // "Delay" 0, "FX Amount" 1.0: pixel 0 maps by white image 1 to column 3
    // (by its own black it would map to column 4), and takes image 0's colour there.
    LoadedPlugin p("VyrMirrorWait1");
    ASSERT_TRUE(p.ok()) << dlerror();
    FFInstanceID inst = p.instantiate(8, 1, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    p.setParameter(inst, 0, 1.0f);
    p.setParameter(inst, 2, 0.0f);
    CallerFrameSet caller(8, 1, 4);
    paintTwoImages(caller.withSecondInput(8, 1, 4));
    ASSERT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_SUCCESS);
    EXPECT_EQ(Bytes(caller.out.begin(), caller.out.begin() + 4), Bytes({90, 7, 9, 77}));
    // The same image 0 alone maps pixel 0 by its own black.
    Bytes frame = caller.in;
    ASSERT_EQ(p.processFrame(inst, frame), FF_SUCCESS);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), Bytes({120, 7, 9, 77}));
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

TEST(InterfaceMirror, WaitRefusesAForeignImageOne) {
    LoadedPlugin p("VyrMirrorWait1");
    ASSERT_TRUE(p.ok()) << dlerror();
    FFInstanceID inst = p.instantiate(8, 1, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    for (auto [w1, c1] : {std::pair{8, 3}, std::pair{7, 4}}) {
        CallerFrameSet caller(8, 1, 4);
        paintTwoImages(caller.withSecondInput(w1, 1, c1));
        StderrCapture boxes;
        EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_FAIL);
        EXPECT_EQ(boxes.text(), "Vyr_Multi: Error: Frame format does not match the instance\n");
        EXPECT_EQ(caller.out, Bytes(32, 0x33));
    }
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

// Input image 1 sharing memory with output image 0, whose rows are written
// while later ones are still to be read: every frame gives the bytes of the
// same frame set with image 1 in a buffer of its own. 160 x 120 pixels are
// shared among the pool's threads.
TEST(InterfaceMirror, WaitImageOneOverlappingTheOutputActsAsApart) {
    LoadedPlugin p("VyrMirrorWait1");
    ASSERT_TRUE(p.ok()) << dlerror();
    constexpr int w = 160, h = 120, kFrames = 6;
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        const int c = depth == FF_DEPTH_32 ? 4 : 3;
        const size_t n = size_t(w) * h * size_t(c);
        const long row = long(w) * c;
        // Where image 1 starts, in bytes from the start of the output.
        const std::pair<const char*, long> cases[] = {
            {"one row before", -row}, {"one row after", row}, {"one byte after", 1}, {"the same buffer", 0}};
        for (const auto& [what, offset] : cases) {
            SCOPED_TRACE(std::string(what) + (c == 4 ? ", 32 bits" : ", 24 bits"));
            FFInstanceID apartId = p.instantiate(w, h, depth), sharedId = p.instantiate(w, h, depth);
            ASSERT_TRUE(apartId && sharedId);
            CallerFrameSet apart(w, h, c), shared(w, h, c);
            apart.withSecondInput(w, h, c);
            shared.withSecondInput(w, h, c);
            Bytes buffer(n + size_t(std::labs(offset)));
            uint8_t* const out = buffer.data() + (offset < 0 ? -offset : 0);
            shared.outRecord.data = out;
            shared.in1Record.data = out + offset;
            for (int f = 0; f < kFrames; ++f) {
                const Bytes in0 = pattern(n, f), in1 = inverted(pattern(n, 3 * f + 1));
                for (CallerFrameSet* set : {&apart, &shared}) {
                    std::memcpy(set->inRecord.data, in0.data(), n);
                    std::memcpy(set->in1Record.data, in1.data(), n);
                }
                EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &apart.set, apartId), FF_SUCCESS);
                EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &shared.set, sharedId), FF_SUCCESS);
                size_t differing = 0;
                for (size_t i = 0; i < n; ++i) differing += out[i] != apart.out[i];
                EXPECT_EQ(differing, 0u) << "bytes differing in frame " << f;
            }
            EXPECT_EQ(p.deInstantiate(apartId), FF_SUCCESS);
            EXPECT_EQ(p.deInstantiate(sharedId), FF_SUCCESS);
        }
    }
}

TEST(InterfaceMirror, WaitRefusesARingBeyondTheAddressSpace) {
    if constexpr (sizeof(void*) != 4) GTEST_SKIP() << "64 frames of 64 MB fit a 64-bit address space";
    LoadedPlugin p("VyrMirrorWait1");
    ASSERT_TRUE(p.ok()) << dlerror();
    EXPECT_EQ(p.instantiate(4096, 4096, FF_DEPTH_32), nullptr);
    FFInstanceID inst = p.instantiate(64, 64, FF_DEPTH_32);
    EXPECT_NE(inst, nullptr) << "a ring that fits is made";
    if (inst) {
        EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
    }
}

}  // namespace
}  // namespace vyr::test
