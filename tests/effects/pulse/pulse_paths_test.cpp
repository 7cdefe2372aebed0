// The SSE4.1 path of the pulse rule against the generic one: the same effect
// image, held image and counters after every frame, for every case of the
// pixel loop and for any integers the bands may hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <utility>
#include <vector>

#include "effect_rig.h"
#include "pulse_probe.h"
#include "pulse.h"

namespace vyr::test {
namespace {

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

using Counters = std::vector<int32_t>;

// A counter from anywhere in its cycle, or any integer at all.
int32_t anyCounter(std::mt19937& rng) {
    switch (rng() % 6) {
        case 0: return 0;
        case 1: return int32_t(rng() % 70000);
        case 2: return -int32_t(rng() % 300);
        case 3: return rng() % 2 ? kMin : kMax;
        default: return int32_t(rng());
    }
}

// A key byte, often at or next to a bound of the common ranges.
uint8_t anyByte(std::mt19937& rng) {
    constexpr uint8_t kEdges[] = {0, 1, 63, 64, 100, 101, 126, 127, 128, 254, 255};
    return rng() % 2 ? uint8_t(rng()) : kEdges[rng() % std::size(kEdges)];
}

// The rule's buffers for n pixels of ch bytes, filled at random.
struct SpanBuffers {
    SpanBuffers(int ch, size_t n, std::mt19937& rng) : input(n * ch), luma(n), held(n * ch), effect(n * ch) {
        for (uint8_t& b : held) b = uint8_t(rng());
        for (uint8_t& b : effect) b = uint8_t(rng());
        for (Counters& c : phase) {
            c.resize(n);
            for (int32_t& v : c) v = anyCounter(rng);
        }
    }
    PulseWork work(const PulseBand (&band)[4], const int32_t* table) {
        return {input.data(), luma.data(), held.data(), effect.data(),
                {phase[0].data(), phase[1].data(), phase[2].data(), phase[3].data()},
                {band[0], band[1], band[2], band[3]}, table};
    }
    Bytes input, luma, held, effect;
    Counters phase[4];
};

// Bands from the parameters' ranges, from NaN parameters (INT32_MIN) and from
// integers no parameter gives.
const PulseBand kBands[] = {
    {127, 255, 256, 65536},     // VyrBeamPulse1's defaults
    {127, 255, 63, 255},        // VyrBeamPulse2's defaults
    {0, 255, 0, 0},             // fade and length 0
    {0, 255, 1024, 65536},      // fade and length at their maximum
    {255, 0, 7, 9},             // empty range
    {100, 101, 3, 3},           // rangeHi - rangeLo = 1
    {-1, 256, 1, 1},            // every key captured
    {kMin, kMin, kMin, kMin},   // every parameter NaN
    {kMin, kMax, kMax, kMax},
    {kMin, 200, kMin, 65536},
    {-5, kMax, -300, kMin},
    {kMax, kMin, 1, -1},
};

// Both paths over spans that start anywhere and end in a tail of 0 to 3
// pixels, a band set per round: each byte's band from the table or at random.
TEST(PulsePaths, SpansAgreeForAnyIntegers) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    const int32_t* table = pulseTable();
    constexpr size_t kPixels = 19;
    std::mt19937 rng(5);
    for (PulseKey key : {PulseKey::Luma, PulseKey::Byte}) {
        for (int ch : {3, 4}) {
            for (AlphaMode mode : {AlphaMode::Opaque, AlphaMode::AsChannel, AlphaMode::FromInput}) {
                if (ch == 3 && mode != AlphaMode::Opaque) continue;  // one case at 3 bytes
                const PulseSpan spans[2] = {pulseSpanGeneric(key, ch, mode), pulseSpanSse41(key, ch, mode)};
                for (size_t round = 0; round < std::size(kBands) + 6; ++round) {
                    SCOPED_TRACE(testing::Message() << "key " << int(key) << " ch " << ch << " mode " << int(mode)
                                                    << " round " << round);
                    PulseBand band[4];
                    for (int b = 0; b < 4; ++b) {
                        band[b] = round < std::size(kBands)
                                      ? kBands[(round + 5 * b) % std::size(kBands)]
                                      : PulseBand{int32_t(rng() % 300) - 20, int32_t(rng() % 300) - 20,
                                                  rng() % 2 ? int32_t(rng() % 1100) : int32_t(rng()), int32_t(rng())};
                    }
                    const uint32_t seed = rng();
                    std::mt19937 rngs[2] = {std::mt19937(seed), std::mt19937(seed)};
                    SpanBuffers buffers[2] = {{ch, kPixels, rngs[0]}, {ch, kPixels, rngs[1]}};
                    for (size_t frame = 0; frame < 6; ++frame) {
                        for (int path = 0; path < 2; ++path) {
                            SpanBuffers& s = buffers[path];
                            for (uint8_t& b : s.input) b = anyByte(rngs[path]);
                            for (uint8_t& b : s.luma) b = anyByte(rngs[path]);
                            spans[path](s.work(band, table), frame % 5, kPixels - frame % 3);
                        }
                        ASSERT_EQ(buffers[0].effect, buffers[1].effect) << "frame " << frame;
                        ASSERT_EQ(buffers[0].held, buffers[1].held) << "frame " << frame;
                        for (int b = 0; b < 4; ++b) ASSERT_EQ(buffers[0].phase[b], buffers[1].phase[b]) << "byte " << b;
                    }
                }
            }
        }
    }
}

// Everything an effect keeps, and its output.
template <class Rig>
struct Snapshot {
    Snapshot(const Rig& rig, Bytes output)
        : output(std::move(output)), held(rig.whole(rig.fx.fHeldFrame)), effect(rig.whole(rig.fx.fPulseFrame)) {
        for (const auto& phase : rig.fx.fPhase) counters.insert(counters.end(), phase.get(), phase.get() + phase.size());
    }
    Bytes output, held, effect;
    Counters counters;
};

// The parameters of a round: all at one value, at random, or at random with NaN slots.
float roundValue(int round, std::mt19937& rng) {
    const float nan = std::nanf("");
    switch (round) {
        case 0: return 0.0f;
        case 1: return 1.0f;
        case 2: return nan;
        case 3: return float(rng() % 1001) / 1000.0f;
        default: return rng() % 4 ? float(rng() % 1001) / 1000.0f : nan;
    }
}

// A frame of random bytes, of which some stay as they were so that pulses
// run; or the drifting gradients of a clip; or a flat frame.
void nextFrame(Bytes& frame, int ch, int index, std::mt19937& rng) {
    switch (index % 4) {
        case 0:
        case 1:
            for (uint8_t& b : frame) b = rng() % 3 ? b : anyByte(rng);
            break;
        case 2:
            for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i / size_t(ch) * 9 + (i % ch) * 60 + 7 * index);
            break;
        default:
            std::fill(frame.begin(), frame.end(), uint8_t(rng() % 2 ? 255 : rng()));
    }
}

// Two instances of an effect fed the same frames and parameters, one on each
// path, through rounds of parameters and every "Alpha Mode". The small frame
// runs on one thread; the large one, of an odd size, is split among the
// threads at any pixel.
template <class Rig>
void expectPathsKeepSameState() {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    using Effect = decltype(Rig::fx);
    struct Size {
        uint32_t width, height;
        int frames;  // per round and mode
    } sizes[] = {{23, 2, 8}, {131, 127, 2}};
    for (const Size& size : sizes) {
        for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
            Rig rigs[2] = {{size.width, size.height, depth}, {size.width, size.height, depth}};  // generic, native
            const int ch = rigs[0].ch;
            Bytes frame(rigs[0].frameBytes());
            std::mt19937 rng(depth);
            int index = 0;
            for (int round = -1; round < 8; ++round) {  // round -1 keeps the defaults
                for (uint32_t p = 0; round >= 0 && p < rigs[0].paramCount(); ++p) {
                    const float v = roundValue(round, rng);
                    for (Rig& rig : rigs) rig.set(int(p), v);
                }
                for (float alphaMode : {0.0f, 0.6f, 1.0f}) {
                    for (Rig& rig : rigs) rig.set(std::remove_reference_t<decltype(rig.fx)>::kAlphaMode, alphaMode);
                    for (int f = 0; f < size.frames; ++f, ++index) {
                        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " depth " << depth
                                                        << " round " << round << " alpha mode " << alphaMode
                                                        << " frame " << index);
                        nextFrame(frame, ch, index, rng);
                        overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
                        const Snapshot<Rig> generic(rigs[0], rigs[0].run(frame));
                        restoreCpuFeatures();
                        const Snapshot<Rig> native(rigs[1], rigs[1].run(frame));
                        ASSERT_EQ(generic.output, native.output);
                        ASSERT_EQ(generic.effect, native.effect);
                        ASSERT_EQ(generic.held, native.held);
                        ASSERT_EQ(generic.counters, native.counters);
                    }
                }
            }
        }
    }
}

TEST(PulsePaths, BeamPulse1KeepsSameState) {
    expectPathsKeepSameState<EffectRig<PulseProbe<BeamPulse1>>>();
}
TEST(PulsePaths, BeamPulse2KeepsSameState) {
    expectPathsKeepSameState<EffectRig<PulseProbe<BeamPulse2>>>();
}

}  // namespace
}  // namespace vyr::test
