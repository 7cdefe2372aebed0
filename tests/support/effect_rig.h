// What the effect tests share: an instance fed frames through processFrame,
// the fixture that runs a test on both code paths, and a catcher of the
// error boxes.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "freeframe.h"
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
inline const int kPathPixels = 6 * omp_get_max_threads();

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

// Random frames under random and NaN parameters give the same bytes on the
// generic path and on the processor's own, at 24 and 32 bits.
template <class Rig>
void expectPathsGiveSameBytes() {
    Bytes outs[2];
    for (int generic = 0; generic < 2; ++generic) {
        if (generic) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
        std::mt19937 rng(11);  // the same frames and parameters on both paths
        for (int ch : {3, 4}) {
            for (int set = 0; set < 4; ++set) {
                Rig rig(ch);
                for (uint32_t p = 0; p < rig.paramCount(); ++p)
                    rig.set(int(p), set == 0 ? std::nanf("") : float(rng() % 1001) / 1000.0f);
                Bytes frame(rig.frameBytes());
                for (int f = 0; f < 3; ++f) {
                    for (uint8_t& b : frame) b = rng() % 3 ? b : uint8_t(rng());
                    const Bytes out = rig.run(frame);
                    outs[generic].insert(outs[generic].end(), out.begin(), out.end());
                }
            }
        }
        restoreCpuFeatures();
    }
    EXPECT_EQ(outs[0], outs[1]);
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
