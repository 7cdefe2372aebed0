// What every plug-in promises a host, checked through its built library and
// plugMain only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "caller_frame_set.h"
#include "plugin_host.h"
#include "plugin_list.h"

namespace vyr::test {
namespace {

// Every plug-in the build makes, by library name.
struct PluginRow {
    // Library name: SetUp loads the plug-in by it, and the suite's name generator appends it to
    // each test name.
    std::string name;
    // builtPlugins sets this to true unless the name is listed in kWithoutFrameSets.
    bool offersFrameSets;  // function code 16
};

// The plug-ins whose highest function code is 15.
const char* const kWithoutFrameSets[] = {"VyrMirrorSelf1"};

// A deterministic moving clip: gradients, a travelling bright bar and a
// varying alpha.
std::vector<uint8_t> clipFrame(int w, int h, int c, int t) {
    // One byte per channel, rows packed with no padding: w * h * c bytes, with c being 3 or 4.
    std::vector<uint8_t> f(size_t(w) * h * c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[(size_t(y) * w + x) * c];
            // x and t are never negative, so the remainder is never negative. The bar covers 3 of
            // every 11 columns and moves 8 columns right per frame: columns 0–2 and 11–13 at t =
            // 0, then 8–10 and 19–21 at t = 1.
            const bool bar = ((x + 3 * t) % 11) < 3;
            // The uint8_t cast wraps modulo 256, so the gradients repeat; for example, x = 20 at t
            // = 0 gives 340, which stores 84.
            p[0] = uint8_t(bar ? 240 : x * 17 + t * 5);
            p[1] = uint8_t(bar ? 230 : y * 29 + t * 3);
            p[2] = uint8_t(bar ? 250 : (x * y + t * 41));
            // The alpha byte exists only in 32-bit frames, and it changes with t so that plug-ins
            // which keep or mix alpha show a difference between frames.
            if (c == 4) p[3] = uint8_t(x * 7 + y * 13 + t);
        }
    return f;
}

// Each test loads its own copy of the library in SetUp, and ServesInstancesOnSeveralThreadsAtOnce
// and the render helper share it through p().
class Every : public ::testing::TestWithParam<PluginRow> {
protected:
    void SetUp() override {
        // The plug-in is held through a unique_ptr so that RendersAgainAfterBeingUnloadedAndLoaded
        // can destroy it and load it again inside one test.
        fPlugin = std::make_unique<LoadedPlugin>(GetParam().name);
        // A failed ASSERT in SetUp skips the test body, so no test runs against a library that did
        // not load.
        ASSERT_TRUE(fPlugin->ok()) << GetParam().name << ": " << dlerror();
    }
    const LoadedPlugin& p() const { return *fPlugin; }

    // Renders `frames` frames of the clip in a new instance, through
    // processFrame or processFrameCopy, and answers the last output.
    std::vector<uint8_t> render(int w, int h, uint32_t depth, int frames, bool copy) {
        const int c = depth == FF_DEPTH_32 ? 4 : 3;
        // Each call makes a fresh instance, so the state an effect carries between frames starts
        // anew; two renders with the same arguments must therefore agree.
        FFInstanceID inst = p().instantiate(uint32_t(w), uint32_t(h), depth);
        EXPECT_NE(inst, nullptr);
        std::vector<uint8_t> out;
        for (int t = 0; t < frames; ++t) {
            std::vector<uint8_t> in = clipFrame(w, h, c, t);
            if (copy) {
                // The output is prefilled with 0x5A, so any byte the copy path leaves unwritten
                // shows up as a difference from the in-place result.
                out.assign(in.size(), 0x5A);
                EXPECT_EQ(p().processFrameCopy(inst, in, out), FF_SUCCESS);
            } else {
                EXPECT_EQ(p().processFrame(inst, in), FF_SUCCESS);
                // processFrame writes into its argument, so the input vector now holds the output.
                out = in;
            }
        }
        EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
        return out;
    }

    std::unique_ptr<LoadedPlugin> fPlugin;
};

TEST_P(Every, AnswersItsIdentity) {
    const PluginRow& row = GetParam();
    // GETINFO is asked with two different arguments and must give back the same block, so the
    // answer cannot depend on the argument.
    const FFMixed a = p().call(FF_GETINFO, mixedU(0));
    const FFMixed b = p().call(FF_GETINFO, mixedU(7));
    ASSERT_EQ(a.PointerValue, b.PointerValue);
    const auto* info = static_cast<const PlugInfoStruct*>(a.PointerValue);
    EXPECT_EQ(info->APIMajorVersion, 1u);
    EXPECT_EQ(info->APIMinorVersion, 0u);
    // The string is built from exactly 4 bytes, and its strlen is 4 only if none of those bytes is
    // NUL.
    EXPECT_EQ(std::strlen(std::string(info->PluginUniqueID, 4).c_str()), 4u) << "four characters";
    char name[16] = {};
    // strncpy pads the rest of the 16 bytes with NULs, which yields the padded name the plug-in
    // must match byte for byte.
    std::strncpy(name, row.name.c_str(), sizeof name);
    EXPECT_EQ(std::memcmp(info->PluginName, name, 16), 0) << "name NUL-padded to 16 bytes";
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    const auto* ext = static_cast<const PlugExtendedInfoStruct*>(p().call(FF_GETEXTENDEDINFO, mixedU(0)).PointerValue);
    EXPECT_EQ(ext->PluginMajorVersion, 3u);
    EXPECT_GT(std::strlen(ext->Description), 0u);
    // This is a starts-with check: rfind from position 0 returns 0 only when About begins with
    // "<name> - Version 3.<minor> - ".
    const std::string aboutStart = row.name + " - Version 3." + std::to_string(ext->PluginMinorVersion) + " - ";
    EXPECT_EQ(std::string(ext->About).rfind(aboutStart, 0), 0u) << ext->About;
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);

    EXPECT_EQ(p().callU(FF_INITIALISE, 0), FF_SUCCESS);
    EXPECT_EQ(p().callU(FF_DEINITIALISE, 0), FF_SUCCESS);
}

TEST_P(Every, AnswersTheCapabilityTable) {
    // Expected answers for capability indices 0 to 21; any index beyond that, including the
    // largest uint32_t, must answer 0.
    const uint32_t expected[22] = {0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 3, 1, 2, 65535, 65535, 65535, 65535};
    for (uint32_t i = 0; i < 22; ++i) EXPECT_EQ(p().callU(FF_GETPLUGINCAPS, i), expected[i]) << i;
    EXPECT_EQ(p().callU(FF_GETPLUGINCAPS, 22), 0u);
    EXPECT_EQ(p().callU(FF_GETPLUGINCAPS, 0xFFFFFFFFu), 0u);
}

TEST_P(Every, RefusesUnknownCodesAndMissingInstances) {
    // The unknown codes 17 and 0xFFFFFFFF need no instance and must fail.
    EXPECT_EQ(p().callU(17, 0), FF_FAIL);
    EXPECT_EQ(p().callU(0xFFFFFFFFu, 0), FF_FAIL);
    // Anything the plug-in writes to standard error while this object lives is captured, and error
    // boxes appear there as text.
    StderrCapture boxes;
    std::vector<uint8_t> frame(16, 0);
    // Every code that needs an instance is given a null one, and each must fail without writing to
    // standard error.
    for (uint32_t code : {FF_PROCESSFRAME, FF_GETPARAMETERDISPLAY, FF_SETPARAMETER, FF_GETPARAMETER,
                          FF_DEINSTANTIATE, FF_PROCESSFRAMECOPY, FF_PROCESSFRAMEMULTI})
        EXPECT_EQ(p().callP(code, frame.data(), nullptr), FF_FAIL) << code;
    EXPECT_EQ(boxes.text(), "") << "a missing instance shows no box";
}

TEST_P(Every, DescribesItsParameters) {
    const uint32_t paramCount = p().callU(FF_GETNUMPARAMETERS, 0);
    EXPECT_GT(paramCount, 0u);
    FFInstanceID inst = p().instantiate(8, 4, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    for (uint32_t i = 0; i < paramCount; ++i) {
        const char* name = static_cast<const char*>(p().call(FF_GETPARAMETERNAME, mixedU(i)).PointerValue);
        ASSERT_NE(name, nullptr);
        // The name must hold a NUL within its first 16 bytes; memchr returns null when it does
        // not.
        EXPECT_NE(std::memchr(name, 0, 16), nullptr) << "name " << i << " terminated within 16 bytes";
        const float def = p().call(FF_GETPARAMETERDEFAULT, mixedU(i)).FloatValue;
        EXPECT_GE(def, 0.0f);
        EXPECT_LE(def, 1.0f);
        // A new instance starts with each parameter at its default.
        EXPECT_EQ(p().getParameter(inst, i), def) << name;
        const char* text = static_cast<const char*>(p().call(FF_GETPARAMETERDISPLAY, mixedU(i), inst).PointerValue);
        char expected[32];
        // The display text must be the default printed with "%f"; for example, 0.5 shows as
        // "0.500000".
        std::snprintf(expected, sizeof expected, "%f", double(def));
        EXPECT_STREQ(text, expected);
    }
    // One answer for every index: the standard type, or a failure for a plug-in without types.
    const uint32_t type = p().callU(FF_GETPARAMETERTYPE, 0);
    EXPECT_TRUE(type == FF_TYPE_STANDARD || type == FF_FAIL) << type;
    // An index well past the count gets the same type answer as index 0.
    EXPECT_EQ(p().callU(FF_GETPARAMETERTYPE, paramCount + 5), type);
    // A real host asks for index = count: refused, nothing written.
    for (uint32_t code : {FF_GETPARAMETERNAME, FF_GETPARAMETERDEFAULT, FF_GETPARAMETERDISPLAY, FF_GETPARAMETER})
        EXPECT_EQ(p().callU(code, paramCount, inst), FF_FAIL) << code;
    EXPECT_EQ(p().setParameter(inst, paramCount, 0.5f), FF_FAIL);
    // A null parameter record must be refused, not dereferenced.
    EXPECT_EQ(p().callP(FF_SETPARAMETER, nullptr, inst), FF_FAIL);
    EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
}

TEST_P(Every, RefusesFormatsItCannotServe) {
    // The cases are a 16-bit depth, the unknown depth 3, sizes whose byte count exceeds 32-bit
    // range, and a width beyond INT32_MAX.
    struct Case { uint32_t w, h, depth; } cases[] = {
        {8, 8, FF_DEPTH_16}, {8, 8, 3}, {0xFFFFFFFFu, 0xFFFFFFFFu, FF_DEPTH_32},
        {40000, 40000, FF_DEPTH_32}, {0x80000000u, 1, FF_DEPTH_24}};
    StderrCapture boxes;
    for (const Case& c : cases) EXPECT_EQ(p().instantiate(c.w, c.h, c.depth), nullptr) << c.w << "x" << c.h;
    // A null instantiate record must fail.
    EXPECT_EQ(p().callP(FF_INSTANTIATE, nullptr), FF_FAIL);
    EXPECT_EQ(boxes.text(), "");
    // A format with no pixels is served, however long its other side: there
    // is nothing to render, and no row arithmetic runs. The tile mosaic
    // refuses every one, as its tile arithmetic needs a pixel on either side.
    const bool servesEmpty = GetParam().name != "VyrCellStall1";
    const Case empty[] = {{0, 0, FF_DEPTH_32}, {0x7FFFFFFFu, 0, FF_DEPTH_32}, {0, 0x7FFFFFFFu, FF_DEPTH_24},
                          {0x7FFFFFFFu, 0, FF_DEPTH_24}};
    for (const Case& c : empty) {
        FFInstanceID inst = p().instantiate(c.w, c.h, c.depth);
        if (!servesEmpty) {
            EXPECT_EQ(inst, nullptr) << c.w << "x" << c.h;
            continue;
        }
        ASSERT_NE(inst, nullptr) << c.w << "x" << c.h;
        // Each one-byte buffer holds a sentinel; with zero pixels neither buffer may be read as a
        // frame or written, so 7 and 9 must survive.
        std::vector<uint8_t> none(1, 7), out(1, 9);
        EXPECT_EQ(p().callP(FF_PROCESSFRAME, none.data(), inst), FF_SUCCESS);
        EXPECT_EQ(p().processFrameCopy(inst, none, out), FF_SUCCESS);
        EXPECT_EQ(none[0], 7);
        EXPECT_EQ(out[0], 9);
        EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
    }
}

TEST_P(Every, GivesTheSamePixelsEveryTime) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        // Odd sizes, 37 x 13, and six frames let row arithmetic and any state carried from frame
        // to frame affect the compared bytes.
        const auto first = render(37, 13, depth, 6, false);
        EXPECT_EQ(render(37, 13, depth, 6, false), first) << "depth " << depth;
        EXPECT_EQ(render(37, 13, depth, 6, true), first) << "processFrameCopy agrees, depth " << depth;
    }
}

TEST_P(Every, ServesInstancesOnSeveralThreadsAtOnce) {
    // The single-threaded reference is rendered before any thread starts.
    const auto expected = render(23, 17, FF_DEPTH_32, 5, false);
    std::vector<std::vector<uint8_t>> results(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element of results, which was sized before the threads
    // started so the captured references stay valid.
    for (auto& r : results) threads.emplace_back([&] { r = render(23, 17, FF_DEPTH_32, 5, false); });
    // Every thread is joined before results are read.
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, expected);
}

TEST_P(Every, SurvivesNonFiniteParameters) {
    const uint32_t paramCount = p().callU(FF_GETNUMPARAMETERS, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The values cover NaN, both infinities, values just outside [0, 1], and 3e9, which exceeds
    // INT32_MAX once scaled.
    for (float v : {nan, inf, -inf, 1.5f, -0.25f, 3e9f}) {
        for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
            FFInstanceID inst = p().instantiate(19, 7, depth);
            ASSERT_NE(inst, nullptr);
            // Every value is accepted, and the instance must still render the frames that follow.
            for (uint32_t i = 0; i < paramCount; ++i) EXPECT_EQ(p().setParameter(inst, i, v), FF_SUCCESS);
            for (int t = 0; t < 3; ++t) {
                std::vector<uint8_t> f = clipFrame(19, 7, depth == FF_DEPTH_32 ? 4 : 3, t);
                EXPECT_EQ(p().processFrame(inst, f), FF_SUCCESS);
            }
            // Finite and infinite values read back clamped to [0, 1], so 1.5 and 3e9 read 1, and
            // -0.25 and -inf read 0; NaN is kept.
            const float expected = std::isnan(v) ? v : std::fmin(1.0f, std::fmax(0.0f, v));
            for (uint32_t i = 0; i < paramCount; ++i) {
                const float got = p().getParameter(inst, i);
                // NaN never compares equal, so NaN is checked with isnan instead of EXPECT_EQ.
                if (std::isnan(v))
                    EXPECT_TRUE(std::isnan(got));
                else
                    EXPECT_EQ(got, expected);
                const char* text = static_cast<const char*>(p().call(FF_GETPARAMETERDISPLAY, mixedU(i), inst).PointerValue);
                ASSERT_NE(text, nullptr);
                EXPECT_NE(std::memchr(text, 0, 16), nullptr);
            }
            EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
        }
    }
}

TEST_P(Every, AnswersFrameSetsOnlyWhereItOffersThem) {
    FFInstanceID inst = p().instantiate(21, 9, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    CallerFrameSet caller(21, 9, 4);
    StderrCapture boxes;
    if (GetParam().offersFrameSets) {
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_SUCCESS);
    } else {
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_FAIL);
        // A null frame set is refused the same way as a real one.
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, nullptr, inst), FF_FAIL);
        EXPECT_EQ(boxes.text(), "") << "refused like an unknown code";
        // The output bytes must still hold their 0x33 fill, so the refusal wrote nothing.
        EXPECT_EQ(caller.out, std::vector<uint8_t>(caller.out.size(), 0x33)) << "nothing written";
    }
    EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
}

TEST_P(Every, RendersACallersFrameSetAndLeavesItTheCallers) {
    if (!GetParam().offersFrameSets) GTEST_SKIP() << "no function code 16";
    FFInstanceID inst = p().instantiate(21, 9, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    // The frame set is held through a unique_ptr so that its release happens explicitly after
    // deInstantiate.
    auto caller = std::make_unique<CallerFrameSet>(21, 9, 4);
    const auto clip = clipFrame(21, 9, 4, 0);
    // Only input image 0 gets the clip; the output keeps its fill, so a change there proves
    // rendering happened.
    std::copy(clip.begin(), clip.end(), caller->in.begin());
    EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &caller->set, inst), FF_SUCCESS);
    EXPECT_NE(caller->out, std::vector<uint8_t>(caller->out.size(), 0x33)) << "rendered into the caller's output";
    // The instance goes on with its own records, and releases only those.
    std::vector<uint8_t> frame = clipFrame(21, 9, 4, 1);
    EXPECT_EQ(p().processFrame(inst, frame), FF_SUCCESS);
    // After a later in-place frame, the caller's records must still point at the caller's own
    // buffers.
    EXPECT_EQ(caller->inRecord.data, caller->in.data());
    EXPECT_EQ(caller->outRecord.data, caller->out.data());
    EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
    caller.reset();  // the caller frees its own: a double release would show under ASan
}

TEST_P(Every, RefusesAForeignFrameSet) {
    if (!GetParam().offersFrameSets) GTEST_SKIP() << "no function code 16";
    FFInstanceID inst = p().instantiate(21, 9, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    // Each case differs from the 21 x 9 x 4 instance in exactly one respect: channels, width or
    // height.
    struct Case { int w, h, c; } cases[] = {{21, 9, 3}, {20, 9, 4}, {21, 10, 4}};
    for (const Case& c : cases) {
        CallerFrameSet caller(c.w, c.h, c.c);
        StderrCapture boxes;
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_FAIL);
        EXPECT_EQ(boxes.text(), "Vyr_Multi: Error: Frame format does not match the instance\n");
        EXPECT_EQ(caller.out, std::vector<uint8_t>(caller.out.size(), 0x33)) << "nothing written";
    }
    {
        StderrCapture boxes;
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, nullptr, inst), FF_FAIL);
        EXPECT_EQ(boxes.text(), "Vyr_Multi: Error: pFrameData == NULL\n");
    }
    {
        CallerFrameSet caller(21, 9, 4);
        // The frame set declares no input images and must be refused with its own message.
        caller.set.inCount = 0;
        StderrCapture boxes;
        EXPECT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_FAIL);
        EXPECT_EQ(boxes.text(), "Vyr_Multi: Error: No valid input data present\n");
    }
    std::vector<uint8_t> frame = clipFrame(21, 9, 4, 0);
    // After all these refusals the instance must still render a normal frame.
    EXPECT_EQ(p().processFrame(inst, frame), FF_SUCCESS) << "the instance still works";
    EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
}

// An output frame that overlaps the input frame without being the same
// buffer, either way round: the same bytes as into an output of its own,
// through processFrameCopy and through a caller's frame set.
TEST_P(Every, RendersIntoAnOutputThatOverlapsItsInput) {
    const int w = 23, h = 5, c = 4;
    // 23 * 5 * 4 = 460 bytes, so n / 2 is 230, half a frame.
    const size_t n = size_t(w) * h * c;
    const std::vector<uint8_t> input = clipFrame(w, h, c, 0);
    // One frame of clip frame 0 rendered by copy into a separate buffer is the reference; the
    // input here is the same frame 0.
    const std::vector<uint8_t> expected = render(w, h, FF_DEPTH_32, 1, true);
    // A positive shift places the output after the input and a negative one places it before; 1
    // and -7 are not multiples of 4, so pixels overlap out of alignment. For example, shift 4
    // gives a 464-byte buffer with the input at byte 0 and the output at byte 4.
    for (long shift : {4L, -4L, 1L, -7L, long(n / 2), -long(n / 2)}) {
        for (bool frameSet : {false, true}) {
            if (frameSet && !GetParam().offersFrameSets) continue;
            // The buffer is long enough for both frames at the given offset; the 0x77 fill marks
            // bytes outside them.
            std::vector<uint8_t> buffer(n + size_t(std::labs(shift)), 0x77);
            uint8_t* in = buffer.data() + (shift < 0 ? -shift : 0);
            uint8_t* out = buffer.data() + (shift > 0 ? shift : 0);
            std::memcpy(in, input.data(), n);
            FFInstanceID inst = p().instantiate(w, h, FF_DEPTH_32);
            ASSERT_NE(inst, nullptr);
            if (frameSet) {
                // Both records describe the instance's own format, so only the overlap differs
                // from a normal call.
                FrameImage inRecord{kImageKind, c, in, w, h, nullptr, 0, 0}, outRecord{kImageKind, c, out, w, h, nullptr, 0, 0};
                FrameData set{};
                set.inCount = set.outCount = 1;
                set.in[0] = &inRecord;
                set.out[0] = &outRecord;
                ASSERT_EQ(p().callP(FF_PROCESSFRAMEMULTI, &set, inst), FF_SUCCESS);
            } else {
                void* inputs[1] = {in};
                // One input image plus the output pointer.
                ProcessFrameCopyStruct copy{1, inputs, out};
                ASSERT_EQ(p().callP(FF_PROCESSFRAMECOPY, &copy, inst), FF_SUCCESS);
            }
            EXPECT_EQ(std::vector<uint8_t>(out, out + n), expected) << "shift " << shift << (frameSet ? ", frame set" : "");
            EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
        }
    }
}

TEST_P(Every, RefusesNullFrames) {
    FFInstanceID inst = p().instantiate(5, 5, FF_DEPTH_24);
    ASSERT_NE(inst, nullptr);
    std::vector<uint8_t> out(75, 9);
    void* noFrame[1] = {nullptr};
    // The cases are: a null input array, an array whose only entry is null, and a count of 0.
    ProcessFrameCopyStruct cases[] = {{1, nullptr, out.data()}, {1, noFrame, out.data()}, {0, noFrame, out.data()}};
    StderrCapture boxes;
    EXPECT_EQ(p().callP(FF_PROCESSFRAME, nullptr, inst), FF_FAIL);
    for (auto& c : cases) EXPECT_EQ(p().callP(FF_PROCESSFRAMECOPY, &c, inst), FF_FAIL);
    std::vector<uint8_t> in(75, 1);
    void* inputs[1] = {in.data()};
    ProcessFrameCopyStruct noOutput{1, inputs, nullptr};
    // A missing output pointer must also fail.
    EXPECT_EQ(p().callP(FF_PROCESSFRAMECOPY, &noOutput, inst), FF_FAIL);
    EXPECT_EQ(p().callP(FF_PROCESSFRAMECOPY, nullptr, inst), FF_FAIL);
    // None of the refused calls may touch the output.
    EXPECT_EQ(out, std::vector<uint8_t>(75, 9));
    EXPECT_EQ(boxes.text(), "");
    EXPECT_EQ(p().deInstantiate(inst), FF_SUCCESS);
}

TEST_P(Every, RendersAgainAfterBeingUnloadedAndLoaded) {
    const auto before = render(31, 11, FF_DEPTH_32, 3, false);
    // The LoadedPlugin is destroyed before a new one is made for the same name; matching output
    // shows the second load renders as the first did.
    fPlugin.reset();
    fPlugin = std::make_unique<LoadedPlugin>(GetParam().name);
    ASSERT_TRUE(fPlugin->ok());
    EXPECT_EQ(render(31, 11, FF_DEPTH_32, 3, false), before);
}

TEST_P(Every, ExportsPlugMainOnly) {
    // Symbols of the frame stay hidden: two plug-ins in one host never meet.
    EXPECT_EQ(dlsym(p().handle(), "_ZN3vyr8dispatchERNS_6PluginEjNS_7FFMixedEPv"), nullptr);
    EXPECT_EQ(dlsym(p().handle(), "_ZN3vyr12showErrorBoxEPKcS1_"), nullptr);
}

std::vector<PluginRow> builtPlugins() {
    std::vector<PluginRow> rows;
    // VYR_PLUGIN_NAMES lists every built plug-in, and a row offers frame sets unless its name is
    // in kWithoutFrameSets.
    for (const char* name : {VYR_PLUGIN_NAMES})
        rows.push_back({name, std::ranges::none_of(kWithoutFrameSets, [&](std::string_view n) { return n == name; })});
    return rows;
}

// The generator turns each plug-in's library name into the suffix of its test names.
INSTANTIATE_TEST_SUITE_P(Plugins, Every, ::testing::ValuesIn(builtPlugins()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vyr::test
