// The SSE4.1 rules give the generic path's bytes on frames where space and
// objects mix, with glow of every level, at widths that leave tails.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "aura_probe.h"

namespace vyr::test {
namespace {

// Frames of a few runs each: pixels near black (space under most
// thresholds) and random ones, under random parameters whose key colour is
// mostly black, and NaN parameters in the last set; rendered in place and
// into an output of their own.
template <class E>
Bytes renderOnPath(bool generic) {
    if (generic) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
    std::mt19937 rng(17);
    Bytes outs;
    for (int ch : {3, 4}) {
        for (auto [w, h] : {std::pair{37, 23}, std::pair{64, 9}, std::pair{5, 40}}) {
            for (int set = 0; set < 5; ++set) {
                EffectRig<AuraProbe<E>> rig(uint32_t(w), uint32_t(h), ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
                for (uint32_t p = 0; p < rig.paramCount(); ++p) {
                    const std::string name = E::kParams[p].name;
                    const bool keyColour = name.rfind("Bkgr", 0) == 0 && name != "Bkgr Similarity";
                    const float v = keyColour && set < 3 ? 0.0f : float(rng() % 1001) / 1000.0f;
                    rig.set(int(p), set == 4 && rng() % 2 ? std::nanf("") : v);
                }
                Bytes frame(size_t(w) * size_t(h) * size_t(ch));
                for (int t = 0; t < 3; ++t) {
                    for (size_t i = 0; i < frame.size(); ++i) {
                        // Runs of 7, 20 and 33 pixels: some of sixteen objects and more.
                        const bool run = (i / size_t(ch * (7 + 13 * t)) + size_t(t)) % 3 == 0;
                        frame[i] = run ? uint8_t(rng()) : uint8_t(rng() % 24);
                    }
                    // In place, and from the input into an output of its own.
                    Bytes out = t == 1 ? Bytes(frame.size(), 0x5A) : rig.run(frame);
                    if (t == 1) {
                        void* inputs[1] = {frame.data()};
                        ProcessFrameCopyStruct copy{1, inputs, out.data()};
                        EXPECT_EQ(rig.obj.processFrameCopy(&copy), FF_SUCCESS);
                    }
                    outs.insert(outs.end(), out.begin(), out.end());
                }
            }
        }
    }
    restoreCpuFeatures();
    return outs;
}

// The planes and the history, the state of an aura effect.
template <class Rig>
Bytes auraState(const Rig& rig) {
    Bytes state;
    for (const FrameBuffer* plane : {&rig.fx.fMask, &rig.fx.fBlurH[0], &rig.fx.fGlow[0], &rig.fx.fBlurH[1],
                                     &rig.fx.fGlow[1]})
        if (*plane) state.insert(state.end(), plane->get(), plane->get() + rig.fx.format().pixels());
    if constexpr (requires { rig.fx.fPrevFrame; }) {
        const Bytes prev = rig.prev();
        state.insert(state.end(), prev.begin(), prev.end());
    }
    return state;
}

TEST(AuraPaths, OutputsAndStateAlike) {
    expectPathsAlike<EffectRig<AuraProbe<Halo1>>>(auraState<EffectRig<AuraProbe<Halo1>>>);
    expectPathsAlike<EffectRig<Halo2Probe>>(auraState<EffectRig<Halo2Probe>>);
    expectPathsAlike<EffectRig<AuraProbe<Halo3>>>(auraState<EffectRig<AuraProbe<Halo3>>>);
}

TEST(AuraPaths, GenericAndSse41GiveTheSameBytes) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1";
    EXPECT_EQ(renderOnPath<Halo1>(false), renderOnPath<Halo1>(true));
    EXPECT_EQ(renderOnPath<Halo2>(false), renderOnPath<Halo2>(true));
    EXPECT_EQ(renderOnPath<Halo3>(false), renderOnPath<Halo3>(true));
}

}  // namespace
}  // namespace vyr::test
