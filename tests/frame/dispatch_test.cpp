/*
 * Tests dispatch(), which routes function codes for a Plugin either to answers that need no
 * instance or to an instance made by FF_INSTANTIATE. InvertEffect, with three parameters, writes
 * 255 minus each input byte and counts renders in gRenders. It is described into gPlugin and into
 * gNoMulti, which has two extra describe fields; on gNoMulti, multi-frame processing and parameter
 * type queries fail. The Dispatch fixture captures error boxes into a vector and deinstantiates
 * every instance it made in TearDown. Integer and pointer inputs go through mixedU and mixedP.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "caller_frame_set.h"
#include "plugin_host.h"
#include "platform.h"
#include "plugin.h"

namespace vyr {
namespace {

using test::CallerFrameSet;
using test::mixedP;
using test::mixedU;  // garbage in the upper half of a 64-bit value
using test::inverted;
using test::pattern;

// How often the test effect rendered; one instance at a time uses it.
int gRenders = 0;

// Inverts input image 0 into output image 0.
class InvertEffect final : public Effect {
public:
    // The second name fills exactly 15 characters, checked against its terminator in
    // ParameterQueries.
    enum Param { kSpeed, kLong, kAmount };
    static constexpr ParamConst kParams[] = {
        {kSpeed, "Speed", 0.5f, scale(255)}, {kLong, "Fifteen chars!!", 0.25f, scale(255)},
        {kAmount, "FX Amount", 1.0f, scale(255)}};

    explicit InvertEffect(const EffectSetup& setup) : Effect(setup) {}
    // Counts each render so tests can show that a refused frame never reaches the effect.
    void render(const FrameView& f) override {
        ++gRenders;
        for (size_t i = 0; i < f.frameBytes(); ++i) f.out[i] = uint8_t(255 - f.in[i]);
    }
};
// Tests compare dispatch answers with the effect's own table.
constexpr auto& kParams = InvertEffect::kParams;

// 777 comes back as the minor version in GetExtendedInfo, and the name appears in GetInfo and
// About.
Plugin gPlugin(describe<InvertEffect>({"zt9x", "VyrTestPlug13", 777, "Inverts the input"}));
Plugin gNoMulti(describe<InvertEffect>({"zt9y", "VyrTestNoMulti", 5, "Inverts the input", FF_FAIL, false}));

// Returns the 32-bit answer for an integer input passed through mixedU.
uint32_t callU(Plugin& p, uint32_t code, uint32_t value, FFInstanceID inst = nullptr) {
    return dispatch(p, code, mixedU(value), inst).UIntValue;
}

// As callU, for an input that is a pointer.
uint32_t callP(Plugin& p, uint32_t code, const void* value, FFInstanceID inst = nullptr) {
    return dispatch(p, code, mixedP(value), inst).UIntValue;
}

// The float's bits as an integer, for answers that carry a float in UIntValue.
uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class Dispatch : public ::testing::Test {
protected:
    // Resets the render count and routes boxes to capture, so each test sees only its own.
    void SetUp() override {
        gRenders = 0;
        setErrorBoxSink(&capture, &boxes);
    }
    void TearDown() override {
        // Every instance must deinstantiate with success. The sink is detached afterwards, so a
        // box shown during release is still recorded.
        for (auto& [plugin, inst] : instances) EXPECT_EQ(callU(*plugin, FF_DEINSTANTIATE, 0, inst), FF_SUCCESS);
        setErrorBoxSink(nullptr, nullptr);
    }

    // Stores "caption: text" in the vector given as context.
    static void capture(const char* text, const char* caption, void* context) {
        static_cast<std::vector<std::string>*>(context)->push_back(std::string(caption) + ": " + text);
    }

    // A new instance, released in TearDown.
    FFInstanceID instantiate(uint32_t w, uint32_t h, uint32_t depth, Plugin& p = gPlugin) {
        const VideoInfoStruct vi{w, h, depth, 0};
        const FFMixed r = dispatch(p, FF_INSTANTIATE, mixedP(&vi), nullptr);
        // A refused format yields nullptr and is not kept for release.
        if (r.UIntValue == FF_FAIL) return nullptr;
        instances.emplace_back(&p, r.PointerValue);
        return r.PointerValue;
    }

    std::vector<std::string> boxes;
    std::vector<std::pair<Plugin*, FFInstanceID>> instances;
};

TEST_F(Dispatch, CodesAboveTheHighestFail) {
    FFInstanceID inst = instantiate(4, 4, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    // Codes from 17 up, including values with the top bit set, fail with and without an instance.
    for (uint32_t code : {17u, 18u, 255u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(callU(gPlugin, code, 0, inst), FF_FAIL) << code;
        EXPECT_EQ(callU(gPlugin, code, 0, nullptr), FF_FAIL) << code;
    }
    FFInstanceID plain = instantiate(4, 4, FF_DEPTH_32, gNoMulti);
    ASSERT_NE(plain, nullptr);
    // The output bytes are still 0x33 after the refused call, so nothing was written.
    CallerFrameSet caller(4, 4, 4, 1);
    EXPECT_EQ(callP(gNoMulti, FF_PROCESSFRAMEMULTI, &caller.set, plain), FF_FAIL);
    EXPECT_EQ(gRenders, 0) << "the effect is not called";
    EXPECT_EQ(caller.out, std::vector<uint8_t>(caller.out.size(), 0x33));
    // Code 17 fails on gNoMulti too, and none of these failures shows a box.
    EXPECT_EQ(callU(gNoMulti, 17, 0, plain), FF_FAIL);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Dispatch, CodesThatNeedAnInstanceFailSilentlyWithoutOne) {
    std::vector<uint8_t> frame(64, 9);
    void* inputs[1] = {frame.data()};
    const ProcessFrameCopyStruct copy{1, inputs, frame.data()};
    const SetParameterStruct set{0, mixedU(bitsOf(0.75f))};
    CallerFrameSet caller(4, 4, 4, 1);
    // Each code that needs an instance fails silently with nullptr: no box, no render, and the
    // frame bytes stay 9.
    const struct { uint32_t code; FFMixed value; } cases[] = {
        {FF_PROCESSFRAME, mixedP(frame.data())}, {FF_GETPARAMETERDISPLAY, mixedU(0)}, {FF_SETPARAMETER, mixedP(&set)},
        {FF_GETPARAMETER, mixedU(0)},           {FF_PROCESSFRAMECOPY, mixedP(&copy)}, {FF_PROCESSFRAMEMULTI, mixedP(&caller.set)},
        {FF_DEINSTANTIATE, mixedU(0)}};
    for (const auto& c : cases) EXPECT_EQ(dispatch(gPlugin, c.code, c.value, nullptr).UIntValue, FF_FAIL) << c.code;
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(gRenders, 0);
    EXPECT_EQ(frame, std::vector<uint8_t>(64, 9));
}

TEST_F(Dispatch, InstantiateIgnoresTheHandle) {
    const VideoInfoStruct vi{6, 2, FF_DEPTH_24, 0};
    // The handle passed with FF_INSTANTIATE is not used: a new one comes back and processes a 6x2
    // 24-bit frame of 36 bytes.
    void* const garbage = reinterpret_cast<void*>(uintptr_t(0x1234));
    const FFMixed r = dispatch(gPlugin, FF_INSTANTIATE, mixedP(&vi), garbage);
    ASSERT_NE(r.UIntValue, FF_FAIL);
    ASSERT_NE(r.PointerValue, garbage);
    instances.emplace_back(&gPlugin, r.PointerValue);
    auto frame = pattern(6 * 2 * 3);
    EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAME, frame.data(), r.PointerValue), FF_SUCCESS);
}

TEST_F(Dispatch, AnswersWithoutAnInstance) {
    // gPlugin answers FF_TYPE_STANDARD for any index, even past its three parameters; gNoMulti
    // answers FF_FAIL.
    for (uint32_t index : {0u, 2u, 3u, 1000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(callU(gPlugin, FF_GETPARAMETERTYPE, index), FF_TYPE_STANDARD) << index;
        EXPECT_EQ(callU(gNoMulti, FF_GETPARAMETERTYPE, index), FF_FAIL) << index;
    }
    void* const garbage = reinterpret_cast<void*>(uintptr_t(0x5678));
    // Initialise and deinitialise succeed whatever value and handle are passed.
    for (uint32_t code : {FF_INITIALISE, FF_DEINITIALISE}) {
        EXPECT_EQ(callU(gPlugin, code, 0xDEADBEEF, garbage), FF_SUCCESS);
        EXPECT_EQ(callU(gPlugin, code, 0, nullptr), FF_SUCCESS);
    }
    EXPECT_EQ(callU(gPlugin, FF_GETNUMPARAMETERS, 0xDEADBEEF, garbage), 3u);
    // Expected answer per capability index; the indices 22 and 0xFFFFFFFF, and 0, answer 0.
    const struct { uint32_t index, answer; } caps[] = {{0, 0},  {1, 1},      {2, 1},  {3, 1},
                                                       {4, 1},  {15, 3},     {16, 1}, {17, 2},
                                                       {21, 65535}, {22, 0}, {0xFFFFFFFFu, 0}};
    for (const auto& c : caps) EXPECT_EQ(callU(gPlugin, FF_GETPLUGINCAPS, c.index, garbage), c.answer) << c.index;
}

TEST_F(Dispatch, GetInfoAnswersOneStaticRecord) {
    const FFMixed a = dispatch(gPlugin, FF_GETINFO, mixedU(0), nullptr);
    const FFMixed b = dispatch(gPlugin, FF_GETINFO, mixedU(99), reinterpret_cast<void*>(uintptr_t(0x10)));
    // Two calls with different values and handles return the same pointer.
    ASSERT_EQ(a.PointerValue, b.PointerValue);
    ASSERT_NE(a.PointerValue, nullptr);
    // Bytes 0 to 7 are 1 and seven zeros. Bytes 8 to 11 hold the id, then the 13-character name is
    // zero-padded to 16 bytes, and a zero word ends the record.
    const uint8_t expected[32] = {1,   0,   0,   0,   0,   0,   0,   0,   'z', 't', '9', 'x', 'V', 'y', 'r', 'T',
                                  'e', 's', 't', 'P', 'l', 'u', 'g', '1', '3', 0,   0,   0,   0,   0,   0,   0};
    static_assert(sizeof(PlugInfoStruct) == 32);
    EXPECT_EQ(std::memcmp(a.PointerValue, expected, 32), 0);
}

TEST_F(Dispatch, GetExtendedInfo) {
    const FFMixed a = dispatch(gPlugin, FF_GETEXTENDEDINFO, mixedU(0), nullptr);
    // A different value returns the same record.
    ASSERT_EQ(dispatch(gPlugin, FF_GETEXTENDEDINFO, mixedU(5), nullptr).PointerValue, a.PointerValue);
    const auto* ext = static_cast<const PlugExtendedInfoStruct*>(a.PointerValue);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->PluginMajorVersion, 3u);
    EXPECT_EQ(ext->PluginMinorVersion, 777u);
    EXPECT_STREQ(ext->Description, "Inverts the input");
    // rfind from position 0 tests only that About begins with the name and version.
    EXPECT_EQ(std::string(ext->About).rfind("VyrTestPlug13 - Version 3.777 - ", 0), 0u) << ext->About;
    EXPECT_EQ(ext->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(ext->FreeFrameExtendedDataBlock, nullptr);
}

TEST_F(Dispatch, ParameterQueries) {
    FFInstanceID inst = instantiate(4, 4, FF_DEPTH_24);
    ASSERT_NE(inst, nullptr);
    // Each name is the table's own pointer. Default, current value and "%f" display text all match
    // the table's default.
    for (uint32_t i = 0; i < 3; ++i) {
        const char* name = static_cast<const char*>(dispatch(gPlugin, FF_GETPARAMETERNAME, mixedU(i), nullptr).PointerValue);
        EXPECT_EQ(name, kParams[i].name);
        EXPECT_EQ(callU(gPlugin, FF_GETPARAMETERDEFAULT, i), bitsOf(kParams[i].defaultValue));
        EXPECT_EQ(callU(gPlugin, FF_GETPARAMETER, i, inst), bitsOf(kParams[i].defaultValue));
        char text[32];
        std::snprintf(text, sizeof text, "%f", double(kParams[i].defaultValue));
        EXPECT_STREQ(static_cast<const char*>(dispatch(gPlugin, FF_GETPARAMETERDISPLAY, mixedU(i), inst).PointerValue),
                     text);
    }
    EXPECT_EQ(kParams[1].name[15], '\0');
    EXPECT_EQ(std::strlen(kParams[1].name), 15u);

    SetParameterStruct set;
    std::memset(&set, 0xA5, sizeof set);  // garbage in the padding and the upper half of the value
    set.ParameterNumber = 2;
    set.NewParameterValue.FloatValue = 1.5f;
    EXPECT_EQ(callP(gPlugin, FF_SETPARAMETER, &set, inst), FF_SUCCESS);
    // Any float is stored as is, including NaN below.
    EXPECT_EQ(dispatch(gPlugin, FF_GETPARAMETER, mixedU(2), inst).FloatValue, 1.5f) << "stored unclamped";
    set.NewParameterValue.FloatValue = std::nanf("");
    EXPECT_EQ(callP(gPlugin, FF_SETPARAMETER, &set, inst), FF_SUCCESS);
    EXPECT_TRUE(std::isnan(dispatch(gPlugin, FF_GETPARAMETER, mixedU(2), inst).FloatValue));

    // Indices a host must not give: refused, nothing written.
    for (uint32_t index : {3u, 4u, 0xFFFFFFFFu}) {
        // Indices 3 and above fail for every query and for setting.
        for (uint32_t code : {FF_GETPARAMETERNAME, FF_GETPARAMETERDEFAULT, FF_GETPARAMETERDISPLAY, FF_GETPARAMETER})
            EXPECT_EQ(callU(gPlugin, code, index, inst), FF_FAIL) << code << " index " << index;
        set.ParameterNumber = index;
        set.NewParameterValue.FloatValue = 0.125f;
        EXPECT_EQ(callP(gPlugin, FF_SETPARAMETER, &set, inst), FF_FAIL) << index;
    }
    EXPECT_EQ(callP(gPlugin, FF_SETPARAMETER, nullptr, inst), FF_FAIL);
    // Parameters 0 and 1 still hold their defaults after the refused sets.
    EXPECT_EQ(callU(gPlugin, FF_GETPARAMETER, 0, inst), bitsOf(kParams[0].defaultValue));
    EXPECT_EQ(callU(gPlugin, FF_GETPARAMETER, 1, inst), bitsOf(kParams[1].defaultValue));
    // Refused indices and a null set show no box.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Dispatch, IntegerInputsAreTheLow32Bits) {
    FFInstanceID inst = instantiate(2, 2, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    // Sets a bit above the low 32 on 64-bit builds, then writes the value into UIntValue. Each
    // answer must match the plain low value, such as 0.25 as default for index 1.
    const auto withHigh = [](uint32_t low) {
        FFMixed m;
        std::memset(&m, 0, sizeof m);
        if constexpr (sizeof(FFMixed) == 8) m.PointerValue = reinterpret_cast<void*>(uintptr_t(0x1ull << 32));
        m.UIntValue = low;
        return m;
    };
    EXPECT_EQ(dispatch(gPlugin, FF_GETPARAMETERDEFAULT, withHigh(1), nullptr).UIntValue, bitsOf(0.25f));
    EXPECT_EQ(dispatch(gPlugin, FF_GETPARAMETERNAME, withHigh(2), nullptr).PointerValue, kParams[2].name);
    EXPECT_EQ(dispatch(gPlugin, FF_GETPARAMETER, withHigh(0), inst).UIntValue, bitsOf(0.5f));
    EXPECT_NE(dispatch(gPlugin, FF_GETPARAMETERDISPLAY, withHigh(1), inst).UIntValue, FF_FAIL);
    EXPECT_EQ(dispatch(gPlugin, FF_GETPLUGINCAPS, withHigh(15), nullptr).UIntValue, 3u);
    EXPECT_EQ(dispatch(gPlugin, FF_GETPARAMETERTYPE, withHigh(0), nullptr).UIntValue, FF_TYPE_STANDARD);
}

TEST_F(Dispatch, InstantiateRefusesFormatsItCannotServe) {
    // Refused formats: depths other than 24 and 32 bits, byte counts too large or wrapping, and
    // widths or heights too large even when the other side is 0.
    const struct { uint32_t w, h, depth; } refused[] = {
        {8, 8, FF_DEPTH_16},
        {8, 8, 3},
        {8, 8, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, FF_DEPTH_32},
        {40000, 40000, FF_DEPTH_32},
        {0x80000000u, 0x80000000u, FF_DEPTH_32},  // the byte count wraps to 0 in 64 bits
        {0x80000000u, 0x80000000u, FF_DEPTH_24},
        {1, 0x20000000u, FF_DEPTH_32},            // 2^31 bytes
        {0xFFFFFFFFu, 0, FF_DEPTH_32},            // no bytes, but a width the records cannot carry
        {0, 0x80000000u, FF_DEPTH_24},
    };
    for (const auto& r : refused) {
        // Each refused format fails on both plugins, and no box appears.
        EXPECT_EQ(instantiate(r.w, r.h, r.depth), nullptr) << r.w << "x" << r.h << " depth " << r.depth;
        EXPECT_EQ(instantiate(r.w, r.h, r.depth, gNoMulti), nullptr);
    }
    // A null format fails.
    EXPECT_EQ(callP(gPlugin, FF_INSTANTIATE, nullptr), FF_FAIL);
    EXPECT_TRUE(boxes.empty());
    // The largest frame whose byte count fits an int32; nothing frame-sized is allocated yet.
    EXPECT_NE(instantiate(1, 0x1FFFFFFFu, FF_DEPTH_32), nullptr);
}

TEST_F(Dispatch, EmptyFormatRendersNothing) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        // 0x0 frames are accepted; every processing call succeeds and the byte passed as a frame
        // stays 0x77.
        FFInstanceID inst = instantiate(0, 0, depth);
        ASSERT_NE(inst, nullptr);
        uint8_t byte = 0x77;
        void* inputs[1] = {&byte};
        const ProcessFrameCopyStruct copy{1, inputs, &byte};
        EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAME, &byte, inst), FF_SUCCESS);
        EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAMECOPY, &copy, inst), FF_SUCCESS);
        CallerFrameSet caller(0, 0, depth == FF_DEPTH_32 ? 4 : 3, 1);
        EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_SUCCESS);
        EXPECT_EQ(byte, 0x77);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Dispatch, RoutesFramesToTheInstance) {
    FFInstanceID inst = instantiate(5, 3, FF_DEPTH_24);
    ASSERT_NE(inst, nullptr);
    // 5x3 pixels at 3 bytes each is 45 bytes.
    const auto input = pattern(5 * 3 * 3);
    auto frame = input;
    // FF_PROCESSFRAME inverts the frame in place.
    EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAME, frame.data(), inst), FF_SUCCESS);
    EXPECT_EQ(frame, inverted(input));

    std::vector<uint8_t> output(input.size(), 0x33);
    void* inputs[1] = {const_cast<uint8_t*>(input.data())};
    const ProcessFrameCopyStruct copy{1, inputs, output.data()};
    EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAMECOPY, &copy, inst), FF_SUCCESS);
    EXPECT_EQ(output, inverted(input));

    CallerFrameSet caller(5, 3, 3, 1);
    EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAMEMULTI, &caller.set, inst), FF_SUCCESS);
    // The caller buffers hold one byte past the frame. Out's last byte staying 0x33 shows that
    // only frame bytes are written.
    const std::vector<uint8_t> callerIn(caller.in.begin(), caller.in.end() - 1);
    EXPECT_EQ(std::vector<uint8_t>(caller.out.begin(), caller.out.end() - 1), inverted(callerIn));
    EXPECT_EQ(caller.out.back(), 0x33);

    // A null frame set fails with exactly one box, with the caption and text given.
    EXPECT_EQ(callP(gPlugin, FF_PROCESSFRAMEMULTI, nullptr, inst), FF_FAIL);
    EXPECT_EQ(boxes, std::vector<std::string>{"Vyr_Multi: Error: pFrameData == NULL"});
}

}  // namespace
}  // namespace vyr
