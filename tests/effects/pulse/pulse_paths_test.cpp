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

// Everything a pulse effect keeps: held and effect image, every counter.
template <class Rig>
Bytes pulseState(const Rig& rig) {
    Bytes state = rig.whole(rig.fx.fHeldFrame), effect = rig.whole(rig.fx.fPulseFrame);
    state.insert(state.end(), effect.begin(), effect.end());
    for (const auto& phase : rig.fx.fPhase) {
        const Bytes counters = bytesOf(phase);
        state.insert(state.end(), counters.begin(), counters.end());
    }
    return state;
}

TEST(PulsePaths, BeamPulse1KeepsSameState) {
    using Rig = EffectRig<PulseProbe<BeamPulse1>>;
    expectPathsAlike<Rig>(pulseState<Rig>);
}
TEST(PulsePaths, BeamPulse2KeepsSameState) {
    using Rig = EffectRig<PulseProbe<BeamPulse2>>;
    expectPathsAlike<Rig>(pulseState<Rig>);
}

}  // namespace
}  // namespace vyr::test
