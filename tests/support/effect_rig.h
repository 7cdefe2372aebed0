// What the effect tests share: an instance fed frames through processFrame,
// the fixture that runs a test on both code paths, and a catcher of the
// error boxes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "freeframe.h"
#include "parallel.h"
#include "platform.h"
#include "plug_obj.h"
#include "plugin.h"

namespace vyr::test {

using Bytes = std::vector<uint8_t>;
using Pixel = std::array<uint8_t, 4>;  // B, G, R, A (A dropped at 24 bits)

// A parameter value whose scaleParam by factor is exactly n.
inline float valueFor(int n, int factor) { return n >= factor ? 1.0f : (float(n) + 0.5f) / float(factor); }

// n copies of one pixel.
inline Bytes pixels(const Bytes& pixel, int n) {
    Bytes frame;
    for (int i = 0; i < n; ++i) frame.insert(frame.end(), pixel.begin(), pixel.end());
    return frame;
}

// Six pixels for each thread of the pixel loop: four for a vector, two for the tail.
inline const int kPathPixels = 6 * threadCount();

// One instance of an effect, made and fed through the real frame. Effect is
// the effect itself or a test's probe of it, a subclass that makes the
// effect's state public. The accessors of that state are written once for
// every effect; each compiles only where it is used.
template <class Effect>
struct EffectRig {
    static constexpr PlugDescriptor kDescriptor = describe<Effect>({"test", "VyrTestRig", 0, "A test rig"});

    EffectRig(uint32_t w, uint32_t h, uint32_t depth)
        : obj(kDescriptor, VideoInfoStruct{w, h, depth, 0}),
          fx(static_cast<Effect&>(obj.effect())),
          ch(depth == FF_DEPTH_32 ? 4 : 3) {}
    // One row of kPathPixels pixels of ch bytes.
    explicit EffectRig(int ch = 4) : EffectRig(uint32_t(kPathPixels), 1, ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24) {}

    EffectRig& set(int param, float value) {
        obj.setParameter(uint32_t(param), value);
        return *this;
    }
    uint32_t paramCount() const { return obj.paramCount(); }
    size_t frameBytes() const { return fx.format().frameBytes(); }

    Bytes frame(std::initializer_list<Pixel> pixels) const {
        Bytes f;
        for (const Pixel& p : pixels) f.insert(f.end(), p.begin(), p.begin() + ch);
        return f;
    }
    // Renders a frame in place and answers the output.
    Bytes run(Bytes f) {
        EXPECT_EQ(obj.processFrame(f.data()), FF_SUCCESS);
        return f;
    }
    Bytes run(std::initializer_list<Pixel> pixels) { return run(frame(pixels)); }

    // Byte b of pixel i of a frame buffer, or the whole buffer.
    uint8_t at(const FrameBuffer& buffer, size_t i, int b) const { return buffer[i * size_t(ch) + size_t(b)]; }
    Bytes whole(const FrameBuffer& buffer) const { return Bytes(buffer.get(), buffer.get() + frameBytes()); }

    // The pulse effects' state.
    uint8_t held(size_t i, int b) const { return at(fx.fHeldFrame, i, b); }
    uint8_t effect(size_t i, int b) const { return at(fx.fPulseFrame, i, b); }
    int32_t phase(size_t i) const { return fx.fPhase[0][i]; }
    int32_t phase(size_t i, int b) const { return fx.fPhase[b][i]; }

    // The trail effects' state.
    Bytes trail() const { return whole(fx.fTrailFrame); }
    Bytes prev() const { return whole(fx.fPrevFrame); }

    // The mirror effects' state.
    Bytes effectFrame() const { return whole(fx.fEffectFrame); }
    Bytes ringFrame(int slot) const {
        const uint8_t* frame = fx.fDelayRing[size_t(slot)];
        return Bytes(frame, frame + frameBytes());
    }

    // The growth effect's state.
    Bytes state() const { return whole(fx.fStateFrame); }
    Bytes grow() const { return whole(fx.fGrowFrame); }
    Bytes mask() const { return whole(fx.fSpreadMask); }

    // The mosaic effect's state.
    Bytes tiles() const { return whole(fx.fEffectFrame); }
    Bytes ringEntry(size_t i) const { return whole(fx.fDelayRing[i]); }
    int32_t ringSlot() const { return fx.fRingSlot; }

    // The aura effects' planes, one byte per pixel.
    Bytes plane(const FrameBuffer& buffer) const { return Bytes(buffer.get(), buffer.get() + fx.format().pixels()); }
    Bytes keyMask() const { return plane(fx.fMask); }
    Bytes blurH(int aura = 0) const { return plane(fx.fBlurH[aura]); }
    Bytes glow(int aura = 0) const { return plane(fx.fGlow[aura]); }

    PlugObj obj;
    Effect& fx;
    int ch;
};

// Runs every test of a suite on the generic path and on the processor's own:
//     class MyTest : public test::BothPathsTest {};
//     INSTANTIATE_TEST_SUITE_P(Paths, MyTest, testing::Bool(), test::pathName);
class BothPathsTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
    }
    void TearDown() override { restoreCpuFeatures(); }
};

inline std::string pathName(const testing::TestParamInfo<bool>& info) { return info.param ? "Generic" : "Native"; }

// Bytes of any trivially copyable buffer an effect keeps, for comparing state.
template <class T>
Bytes bytesOf(const ZeroedArray<T>& a) {
    const auto* p = reinterpret_cast<const uint8_t*>(a.get());
    return Bytes(p, p + a.size() * sizeof(T));
}

// The parameters of a round: all at one value, at random, or at random with NaN slots.
inline float roundValue(int round, std::mt19937& rng) {
    const float nan = std::nanf("");
    switch (round) {
        case 0: return 0.0f;
        case 1: return 1.0f;
        case 2: return nan;
        case 3: return 0.5f;
        case 4: return float(rng() % 1001) / 1000.0f;
        default: return rng() % 4 ? float(rng() % 1001) / 1000.0f : nan;
    }
}

// A frame of random bytes of which some stay as they were, so that state
// builds up; or drifting gradients; or a flat frame.
inline void nextFrame(Bytes& frame, int ch, int index, std::mt19937& rng) {
    switch (index % 4) {
        case 0:
        case 1:
            for (uint8_t& b : frame) b = rng() % 3 ? b : uint8_t(rng() % 2 ? rng() : (rng() % 2) * 255);
            break;
        case 2:
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i / size_t(ch) * 9 + (i % ch) * 60 + 7 * index);
            break;
        default: std::fill(frame.begin(), frame.end(), uint8_t(rng() % 2 ? 255 : rng()));
    }
}

// The SIMD paths of an effect against its generic ones: two instances fed the
// same frames and parameters, one made on each path, give the same output and
// the same state (stateOf(rig): the bytes of everything the effect keeps)
// after every frame. Rounds of parameters at their ends, at random and NaN;
// a small frame on one thread and an odd large one split among the threads.
template <class Rig, class StateOf>
void expectPathsAlike(StateOf stateOf, int roundsPerSize = 8) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    struct Size {
        uint32_t width, height;
        int frames;  // per round
    } sizes[] = {{23, 2, 8}, {131, 127, 3}};
    for (const Size& size : sizes) {
        for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
            overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
            Rig generic(size.width, size.height, depth);
            restoreCpuFeatures();
            Rig native(size.width, size.height, depth);
            Bytes frame(generic.frameBytes());
            std::mt19937 rng(depth + size.width);
            int index = 0;
            for (int round = -1; round < roundsPerSize; ++round) {  // round -1 keeps the defaults
                for (uint32_t p = 0; round >= 0 && p < generic.paramCount(); ++p) {
                    const float v = roundValue(round, rng);
                    generic.set(int(p), v);
                    native.set(int(p), v);
                }
                for (int f = 0; f < size.frames; ++f, ++index) {
                    SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " depth " << depth
                                                    << " round " << round << " frame " << index);
                    nextFrame(frame, generic.ch, index, rng);
                    ASSERT_EQ(generic.run(frame), native.run(frame));
                    ASSERT_EQ(stateOf(generic), stateOf(native));
                }
            }
        }
    }
}

// Catches the error boxes while alive: nothing reaches standard error, and
// their number and texts are kept.
class CaughtBoxes {
public:
    CaughtBoxes() {
        setErrorBoxSink(
            [](const char* text, const char*, void* self) {
                CaughtBoxes& boxes = *static_cast<CaughtBoxes*>(self);
                ++boxes.count;
                boxes.text += text;
            },
            this);
    }
    ~CaughtBoxes() { setErrorBoxSink(nullptr, nullptr); }
    CaughtBoxes(const CaughtBoxes&) = delete;
    CaughtBoxes& operator=(const CaughtBoxes&) = delete;

    int count = 0;
    std::string text;  // the texts one after another
};

}  // namespace vyr::test
