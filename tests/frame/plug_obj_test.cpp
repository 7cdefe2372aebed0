/*
 * Drives PlugObj, the per-instance wrapper around an Effect, through processFrame,
 * processFrameCopy and processFrameMulti. The effect is a TestEffect that inverts or half-writes
 * its frame and records the parameters, pointers and input bytes it was given. The fixture sends
 * error boxes into its own vector. PlugObjInspector reaches the instance's private state: the
 * ready flag, the frame-set pointer and its own image records. Tests can flip or swap that state
 * to walk the refusal paths. CallerFrameSet builds a frame set owned by the caller, with its own
 * records and buffers, to check that the instance renders into it and leaves it as it found it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "caller_frame_set.h"
#include "platform.h"
#include "plug_obj_inspector.h"
#include "plugin.h"

namespace vyr {
namespace {

using test::CallerFrameSet;
using test::inverted;
using test::pattern;

// A small effect whose behaviour the test chooses.
class TestEffect final : public Effect {
public:
    // Three parameters with defaults 0.5, 1 and 0; ConstructionBuildsAnEmptyFrameSet checks that
    // getParameter starts at these defaults.
    enum Param { kAlpha, kBeta, kGamma };
    static constexpr ParamConst kParams[] = {
        {kAlpha, "Alpha", 0.5f, scale(255)}, {kBeta, "Beta", 1.0f, scale(255)}, {kGamma, "Gamma", 0.0f, scale(255)}};
    enum class Mode { Invert, HalfWrite };

    // Not in place: the frame keeps the input apart when the output lies over it.
    explicit TestEffect(const EffectSetup& setup) : Effect(setup) {}

    // The effect records what it saw before it writes. That is why seenInput still holds the input
    // even when the output shares its buffer, and why tests can tell whether the input was a
    // private copy.
    void render(const FrameView& f) override {
        ++renders;
        // value(i) is read during the render, so seenParams shows the parameters after the frame
        // clamped them.
        for (int i = 0; i < 3; ++i) seenParams.push_back(value(i));
        seenIn = f.in;
        seenOut = f.out;
        seenInput.assign(f.in, f.in + f.frameBytes());
        const size_t n = f.frameBytes();
        switch (mode) {
            case Mode::Invert:
                for (size_t i = 0; i < n; ++i) f.out[i] = uint8_t(255 - f.in[i]);
                break;
            // Only the first half of the output is written. The tests then see what the rest of
            // output image 0 held before the render.
            case Mode::HalfWrite: std::memset(f.out, 0xEE, n / 2); break;
        }
    }

    Mode mode = Mode::Invert;
    int renders = 0;
    std::vector<float> seenParams;
    const uint8_t* seenIn = nullptr;
    uint8_t* seenOut = nullptr;
    std::vector<uint8_t> seenInput;
};

// The descriptor names TestEffect, so every instance built from it holds a TestEffect; fx() relies
// on this.
constexpr PlugDescriptor kDescriptor = describe<TestEffect>({"zt01", "VyrFrameTest", 1, "A test effect"});
constexpr auto& kParams = TestEffect::kParams;
// The exact text that processFrame and processFrameCopy show when the ready flag is false;
// MissingSetupShowsItsBoxes compares it byte for byte.
constexpr char kNotReady[] = "pPlugObj->fMultiReady is false, setup for processing hasn't been done.";

// An instance with its test effect.
struct Instance : PlugObj {
    using PlugObj::PlugObj;
    // The static_cast holds only because every Instance is made from kDescriptor.
    TestEffect& fx() { return static_cast<TestEffect&>(effect()); }
};

struct Box {
    std::string text, caption;
    bool operator==(const Box&) const = default;
};

// Lets gtest print both sides of a failed box comparison.
std::ostream& operator<<(std::ostream& os, const Box& b) { return os << b.caption << ": " << b.text; }

// Every field of a record must hold its empty value. This shows that no pointer from an earlier
// frame was left behind.
bool isEmptyRecord(const FrameImage& r) {
    return r.kind == kEmptyKind && r.channels == 0 && r.data == nullptr && r.width == 0 && r.height == 0 &&
           r.data2 == nullptr && r.reserved1 == 0 && r.reserved2 == 0;
}

class PlugObjTest : public ::testing::Test {
protected:
    // The vector of boxes is passed as the sink's context; capture appends to it.
    void SetUp() override { setErrorBoxSink(&capture, &boxes); }
    // Unhooks the sink before the fixture and its vector are destroyed, so a later box cannot
    // reach freed memory.
    void TearDown() override { setErrorBoxSink(nullptr, nullptr); }

    static void capture(const char* text, const char* caption, void* context) {
        static_cast<std::vector<Box>*>(context)->push_back({text, caption});
    }

    // Orientation is always 1 here; depth defaults to 32 bits, or 4 channels.
    static std::unique_ptr<Instance> make(int w, int h, uint32_t depth = FF_DEPTH_32) {
        return std::make_unique<Instance>(kDescriptor, VideoInfoStruct{uint32_t(w), uint32_t(h), depth, 1});
    }

    // Returns references, so a test can clear the ready flag or null the frame-set pointer and
    // then put them back.
    static bool& ready(PlugObj& e) { return PlugObjInspector::multiReady(e); }
    static FrameData*& multi(PlugObj& e) { return PlugObjInspector::multi(e); }
    static const FrameImage* own(PlugObj& e, int i) { return &PlugObjInspector::ownRecord(e, i); }

    // A copy call with exactly one input frame.
    static uint32_t copyFrame(PlugObj& e, const void* input, void* output) {
        void* inputs[1] = {const_cast<void*>(input)};
        const ProcessFrameCopyStruct p{1, inputs, output};
        return e.processFrameCopy(&p);
    }

    std::vector<Box> boxes;
};

// The frame set points at the instance's own records, first kMaxImages inputs and then kMaxImages
// outputs, all distinct and all empty. The count of 32 checks that no two pointers coincide.
TEST_F(PlugObjTest, ConstructionBuildsAnEmptyFrameSet) {
    auto e = make(7, 5);
    EXPECT_TRUE(ready(*e));
    ASSERT_NE(multi(*e), nullptr);
    EXPECT_EQ(multi(*e)->inCount, 0u);
    EXPECT_EQ(multi(*e)->outCount, 0u);
    std::set<const FrameImage*> distinct;
    for (int i = 0; i < kMaxImages; ++i) {
        EXPECT_EQ(multi(*e)->in[i], own(*e, i));
        EXPECT_EQ(multi(*e)->out[i], own(*e, kMaxImages + i));
        distinct.insert(multi(*e)->in[i]);
        distinct.insert(multi(*e)->out[i]);
        EXPECT_TRUE(isEmptyRecord(*multi(*e)->in[i])) << "in " << i;
        EXPECT_TRUE(isEmptyRecord(*multi(*e)->out[i])) << "out " << i;
    }
    EXPECT_EQ(distinct.size(), 32u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(e->getParameter(i), kParams[i].defaultValue);
    EXPECT_EQ(PlugObjInspector::videoInfo(*e).FrameWidth, 7u);
    EXPECT_EQ(PlugObjInspector::videoInfo(*e).FrameHeight, 5u);
    EXPECT_EQ(PlugObjInspector::videoInfo(*e).BitDepth, uint32_t(FF_DEPTH_32));
    EXPECT_EQ(PlugObjInspector::videoInfo(*e).Orientation, 1u);
    EXPECT_TRUE(boxes.empty());
}

// For 24-bit (3 channels) and 32-bit (4 channels) frames: the host frame serves as output image 0,
// and the effect reads a private copy of it.
TEST_F(PlugObjTest, ProcessFrameRendersIntoTheHostFrameFromACopyOfIt) {
    for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
        const int c = depth == FF_DEPTH_32 ? 4 : 3;
        auto e = make(7, 5, depth);
        const auto input = pattern(7 * 5 * c, 1);
        auto frame = input;
        ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
        EXPECT_EQ(frame, inverted(input));
        EXPECT_EQ(e->fx().seenOut, frame.data()) << "output image 0 is the host frame";
        EXPECT_NE(e->fx().seenIn, frame.data()) << "an effect not in place reads a copy";
        EXPECT_EQ(e->fx().seenInput, input);
        // Afterwards the frame set holds no pointer to the host's frame.
        const FrameData& fd = *multi(*e);
        // The counts stay at one input and one output, while every record is emptied again after
        // the call.
        EXPECT_EQ(fd.inCount, 1u);
        EXPECT_EQ(fd.outCount, 1u);
        for (int i = 0; i < kMaxImages; ++i) {
            EXPECT_TRUE(isEmptyRecord(*fd.in[i]));
            EXPECT_TRUE(isEmptyRecord(*fd.out[i]));
        }
    }
}

TEST_F(PlugObjTest, ProcessFrameCopyReadsOnlyTheFirstInput) {
    auto e = make(9, 4);
    const auto input = pattern(9 * 4 * 4, 2);
    std::vector<uint8_t> output(input.size(), 0x33);
    // Only inputs[0] may be read; the two null entries would fault if the instance touched them.
    void* inputs[3] = {const_cast<uint8_t*>(input.data()), nullptr, nullptr};  // reading 1 or 2 would crash
    const ProcessFrameCopyStruct p{3, inputs, output.data()};
    ASSERT_EQ(e->processFrameCopy(&p), FF_SUCCESS);
    EXPECT_EQ(output, inverted(input));
        EXPECT_EQ(multi(*e)->inCount, 1u);
}

TEST_F(PlugObjTest, SameBufferForInputAndOutput) {
    auto e = make(6, 3, FF_DEPTH_24);
    auto frame = pattern(6 * 3 * 3, 3);
    const auto expected = inverted(frame);
    // One buffer as both input and output; the effect must still read the unmodified input, so the
    // result is a clean inversion.
    ASSERT_EQ(copyFrame(*e, frame.data(), frame.data()), FF_SUCCESS);
    EXPECT_EQ(frame, expected);
}

// Bytes the effect does not write keep whatever output image 0 held. For processFrame that is the
// input frame, since the host frame is the output. For processFrameCopy it is the output buffer's
// earlier 0x33 fill.
TEST_F(PlugObjTest, UnwrittenBytesKeepWhatOutputImage0StartedWith) {
    auto e = make(5, 4);
    e->fx().mode = TestEffect::Mode::HalfWrite;
    const size_t n = 5 * 4 * 4;
    const auto input = pattern(n, 6);
    auto frame = input;
    ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
    std::vector<uint8_t> expected(input.begin(), input.end());
    std::fill(expected.begin(), expected.begin() + n / 2, 0xEE);
    EXPECT_EQ(frame, expected) << "processFrame: the rest is the input frame";

    std::vector<uint8_t> output(n, 0x33);
    ASSERT_EQ(copyFrame(*e, input.data(), output.data()), FF_SUCCESS);
    expected.assign(n, 0x33);
    std::fill(expected.begin(), expected.begin() + n / 2, 0xEE);
    EXPECT_EQ(output, expected) << "processFrameCopy: the rest is the previous output";
}

// The caller's output record points at the input buffer. The instance must then give the effect a
// copy of the input, and the inversion lands in caller.in.
TEST_F(PlugObjTest, CallersFrameSetWithOneBufferForBothImages) {
    auto e = make(6, 4);
    CallerFrameSet caller(6, 4, 4);
    caller.outRecord.data = caller.in.data();
    const auto input = caller.in;
    ASSERT_EQ(e->processFrameMulti(&caller.set), FF_SUCCESS);
    EXPECT_EQ(e->fx().seenInput, input) << "the effect read the input whole";
    EXPECT_NE(e->fx().seenIn, e->fx().seenOut) << "an effect that does not render in place reads a copy";
    EXPECT_EQ(caller.in, inverted(input));
}

// A copy with no input frames fails before anything else: no render, no clamping and no box.
TEST_F(PlugObjTest, NoInputFrameChangesNothing) {
    auto e = make(4, 4);
    ASSERT_TRUE(e->setParameter(0, 1.5f));
    const auto input = pattern(64, 9);
    std::vector<uint8_t> output(64, 0x33);
    void* inputs[1] = {const_cast<uint8_t*>(input.data())};
    const ProcessFrameCopyStruct p{0, inputs, output.data()};
    EXPECT_EQ(e->processFrameCopy(&p), FF_FAIL);
    EXPECT_EQ(output, std::vector<uint8_t>(64, 0x33));
    EXPECT_EQ(e->getParameter(0), 1.5f) << "not clamped";
    EXPECT_EQ(e->fx().renders, 0);
    EXPECT_TRUE(boxes.empty());
}

// A second processFrame reuses the same private input copy rather than allocating a new one.
TEST_F(PlugObjTest, FramesInARowAllocateNothing) {
    auto e = make(8, 6);
    auto frame = pattern(8 * 6 * 4, 10);
    ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
    const uint8_t* copy = e->fx().seenIn;
    frame = pattern(frame.size(), 11);
    ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
    EXPECT_EQ(e->fx().seenIn, copy) << "the same private copy of the input";
    // Separate host buffers are read and written where they are.
    std::vector<uint8_t> output(frame.size());
    // With distinct input and output buffers no copy is needed, so the effect sees the host
    // pointers themselves.
    ASSERT_EQ(copyFrame(*e, frame.data(), output.data()), FF_SUCCESS);
    EXPECT_EQ(e->fx().seenIn, frame.data());
    EXPECT_EQ(e->fx().seenOut, output.data());
    EXPECT_EQ(output, inverted(frame));
}

// setParameter stores values as given, with index 3 beyond the three parameters refused. The next
// frame clamps 1.5 to 1 and -0.25 to 0. NaN fails both comparisons, so it stays NaN.
TEST_F(PlugObjTest, SlotsAreClampedAndWrittenBackByEveryFrame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto e = make(3, 3);
    ASSERT_TRUE(e->setParameter(0, 1.5f));
    ASSERT_TRUE(e->setParameter(1, -0.25f));
    ASSERT_TRUE(e->setParameter(2, nan));
    EXPECT_FALSE(e->setParameter(3, 0.5f));
    EXPECT_EQ(e->getParameter(0), 1.5f) << "stored as given until the next frame";
    EXPECT_EQ(e->getParameter(1), -0.25f);
    // The display of an unclamped 1.5 reads "1.500000", following the stored value.
    EXPECT_STREQ(e->getParameterDisplay(0), "1.500000");
    EXPECT_EQ(e->getParameterDisplay(3), nullptr);
    auto frame = pattern(36, 11);
    ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
    EXPECT_EQ(e->getParameter(0), 1.0f);
    EXPECT_EQ(e->getParameter(1), 0.0f);
    EXPECT_TRUE(std::isnan(e->getParameter(2)));
    ASSERT_EQ(e->fx().seenParams.size(), 3u);
    EXPECT_EQ(e->fx().seenParams[0], 1.0f);
    EXPECT_EQ(e->fx().seenParams[1], 0.0f);

    ASSERT_TRUE(e->setParameter(0, 7.0f));
    std::vector<uint8_t> output(36);
    ASSERT_EQ(copyFrame(*e, frame.data(), output.data()), FF_SUCCESS);
    EXPECT_EQ(e->getParameter(0), 1.0f) << "processFrameCopy clamps too";
}

// Each refusal shows its own box, in call order, as listed in expected. processFrame and
// processFrameCopy fail on the ready flag before clamping. processFrameMulti clamps first, which
// is why parameter 0 reads 1.0 after it.
TEST_F(PlugObjTest, MissingSetupShowsItsBoxes) {
    auto e = make(4, 2);
    ASSERT_TRUE(e->setParameter(0, 1.5f));
    const auto input = pattern(32, 12);
    auto frame = input;
    std::vector<uint8_t> output(32, 0x33);

    // The ready flag is cleared by hand and restored before the next group of checks.
    ready(*e) = false;
    EXPECT_EQ(e->processFrame(frame.data()), FF_FAIL);
    EXPECT_EQ(copyFrame(*e, input.data(), output.data()), FF_FAIL);
    EXPECT_EQ(e->getParameter(0), 1.5f) << "not clamped";
    EXPECT_EQ(e->processFrameMulti(multi(*e)), FF_FAIL);
    EXPECT_EQ(e->getParameter(0), 1.0f) << "the entry contract clamps before its checks";
    ready(*e) = true;

    FrameData* const own = multi(*e);
    // The instance's own frame-set pointer is nulled and then put back.
    multi(*e) = nullptr;
    EXPECT_EQ(e->processFrameMulti(own), FF_FAIL);
    multi(*e) = own;
    EXPECT_EQ(e->processFrameMulti(nullptr), FF_FAIL);
    // The instance's own set is valid but has no input data, so it fails with the last box.
    EXPECT_EQ(e->processFrameMulti(multi(*e)), FF_FAIL) << "the frame set is still empty";

    const std::vector<Box> expected = {
        {kNotReady, "processFrame Error"},
        {kNotReady, "processFrameCopy Error"},
        {"Error: fMultiReady == false", "Vyr_Multi"},
        {"Error: fMulti == NULL", "Vyr_Multi"},
        {"Error: pFrameData == NULL", "Vyr_Multi"},
        {"Error: No valid input data present", "Vyr_Multi"},
    };
    EXPECT_EQ(boxes, expected);
    EXPECT_EQ(frame, input);
    EXPECT_EQ(output, std::vector<uint8_t>(32, 0x33));
    EXPECT_EQ(e->fx().renders, 0);
}

// The instance renders through the caller's records without taking them over. Afterwards the
// records are byte-for-byte unchanged, and destroying the instance leaves the caller's buffers to
// the caller. In the second round, a later processFrame switches the instance back to its own
// records.
TEST_F(PlugObjTest, CallersFrameSetStaysTheCallers) {
    for (bool frameAfter : {false, true}) {
        SCOPED_TRACE(frameAfter ? "processFrame after it" : "released right after it");
        auto caller = std::make_unique<CallerFrameSet>(7, 3, 4);
        const FrameImage inRecord = caller->inRecord, outRecord = caller->outRecord;
        auto e = make(7, 3);
        ASSERT_EQ(e->processFrameMulti(&caller->set), FF_SUCCESS);
        EXPECT_EQ(caller->out, inverted(caller->in)) << "rendered into the caller's output image 0";
        // Right after the call, the instance's frame set points at the caller's input record
        // itself.
        EXPECT_EQ(multi(*e)->in[0], &caller->inRecord) << "the caller's 136 bytes were copied";
        const auto rendered = caller->out;
        if (frameAfter) {
            auto frame = pattern(7 * 3 * 4, 13);
            const auto expected = inverted(frame);
            ASSERT_EQ(e->processFrame(frame.data()), FF_SUCCESS);
            EXPECT_EQ(frame, expected);
            EXPECT_EQ(multi(*e)->in[0], own(*e, 0));
            EXPECT_EQ(multi(*e)->out[0], own(*e, kMaxImages));
        }
        e.reset();
        EXPECT_EQ(std::memcmp(&caller->inRecord, &inRecord, sizeof inRecord), 0);
        EXPECT_EQ(std::memcmp(&caller->outRecord, &outRecord, sizeof outRecord), 0);
        EXPECT_EQ(caller->out, rendered);
        // The caller frees its buffers only after the instance is gone, so a double release by the
        // instance would show under the sanitizer.
        caller.reset();  // the caller releases its own buffers: ASan reports any double release
    }
    EXPECT_TRUE(boxes.empty());
}

// Each case spoils one field of an otherwise valid caller set. Every case must fail with exactly
// one box of the listed text, and leave the output at its 0x33 fill and the input unchanged.
TEST_F(PlugObjTest, RefusesCallersFrameSetsItCannotRender) {
    const std::string noData = "Error: No valid input data present";
    const std::string mismatch = "Error: Frame format does not match the instance";
    struct Case {
        const char* what;
        void (*spoil)(CallerFrameSet&);
        const std::string& text;
    } cases[] = {
        {"inCount 0", [](CallerFrameSet& c) { c.set.inCount = 0; }, noData},
        {"outCount 0", [](CallerFrameSet& c) { c.set.outCount = 0; }, noData},
        {"no in[0] record", [](CallerFrameSet& c) { c.set.in[0] = nullptr; }, noData},
        {"no out[0] record", [](CallerFrameSet& c) { c.set.out[0] = nullptr; }, noData},
        {"no input data", [](CallerFrameSet& c) { c.inRecord.data = nullptr; }, noData},
        {"no output data", [](CallerFrameSet& c) { c.outRecord.data = nullptr; }, noData},
        {"input channels", [](CallerFrameSet& c) { c.inRecord.channels = 3; }, mismatch},
        {"output channels", [](CallerFrameSet& c) { c.outRecord.channels = 3; }, mismatch},
        {"input width", [](CallerFrameSet& c) { c.inRecord.width = 6; }, mismatch},
        {"output height", [](CallerFrameSet& c) { c.outRecord.height = 4; }, mismatch},
    };
    // One instance serves all cases. The final processFrame shows that refusals left it usable.
    auto e = make(7, 3);
    for (const Case& c : cases) {
        CallerFrameSet caller(7, 3, 4);
        c.spoil(caller);
        const auto in = caller.in;
        boxes.clear();
        EXPECT_EQ(e->processFrameMulti(&caller.set), FF_FAIL) << c.what;
        EXPECT_EQ(boxes, std::vector<Box>({{c.text, "Vyr_Multi"}})) << c.what;
        EXPECT_EQ(caller.out, std::vector<uint8_t>(caller.out.size(), 0x33)) << c.what;
        EXPECT_EQ(caller.in, in) << c.what;
    }
    EXPECT_EQ(e->fx().renders, 0);
    auto frame = pattern(7 * 3 * 4, 14);
    const auto expected = inverted(frame);
    EXPECT_EQ(e->processFrame(frame.data()), FF_SUCCESS) << "the instance goes on with its own records";
    EXPECT_EQ(frame, expected);
}

}  // namespace
}  // namespace vyr
