// Every plug-in gives the same bytes as its twin built with the generic paths
// only, through plugMain: the SSE4.1 paths change nothing a host can see.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "plugin_list.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Renders a run of random frames under one parameter set and answers every output.
Bytes renderRun(const LoadedPlugin& p, uint32_t w, uint32_t h, uint32_t depth, const std::vector<float>& params,
                unsigned seed) {
    // The seed alone fixes every frame of the run, so the native and generic twins, called with
    // the same seed in the caller, see byte-identical input and can be compared output for output.
    std::mt19937 rng(seed);
    FFInstanceID inst = p.instantiate(w, h, depth);
    EXPECT_NE(inst, nullptr);
    // On a failed instantiate the failure is already recorded and an empty run is returned instead
    // of calling into a null instance.
    if (!inst) return {};
    // Parameter i takes params[i] as given, including the NaN values of set 3.
    for (uint32_t i = 0; i < params.size(); ++i) p.setParameter(inst, i, params[i]);
    const size_t bytes = size_t(w) * h * (depth == FF_DEPTH_32 ? 4 : 3);
    Bytes outs, frame(bytes);
    // Frame 0 is fully random; each later frame redraws about one byte in four (rng() % 4 == 0)
    // and keeps the rest.
    for (int t = 0; t < 5; ++t) {
        // Mostly still frames with changing spots, as video is.
        for (uint8_t& b : frame) b = t == 0 || rng() % 4 == 0 ? uint8_t(rng()) : b;
        // Odd frames go through processFrameCopy into a buffer prefilled with 0x5A and even frames
        // through processFrame in place. Any state an instance keeps therefore crosses both entry
        // points, and the concatenated result is 5 * bytes long.
        if (t % 2) {
            Bytes out(bytes, 0x5A);
            EXPECT_EQ(p.processFrameCopy(inst, frame, out), FF_SUCCESS);
            outs.insert(outs.end(), out.begin(), out.end());
        } else {
            Bytes f = frame;
            EXPECT_EQ(p.processFrame(inst, f), FF_SUCCESS);
            outs.insert(outs.end(), f.begin(), f.end());
        }
    }
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
    return outs;
}

class GenericTwin : public testing::TestWithParam<std::string> {};

TEST_P(GenericTwin, GivesTheSameBytes) {
    LoadedPlugin native(GetParam());
    LoadedPlugin generic("generic/" + GetParam());
    ASSERT_TRUE(native.ok() && generic.ok()) << dlerror();
    // The parameter count is read from the native twin and used for both.
    const uint32_t n = native.callU(FF_GETNUMPARAMETERS, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 rng(7);
    for (int set = 0; set < 6; ++set) {
        std::vector<float> params(n);
        for (uint32_t i = 0; i < n; ++i) {
            switch (set) {
                // Set 0 takes each default, 1 all zeros, 2 all ones, 3 random steps of 0.001 with
                // about one value in five NaN, and 4 and 5 random steps without NaN.
                case 0: params[i] = native.call(FF_GETPARAMETERDEFAULT, mixedU(i)).FloatValue; break;
                case 1: params[i] = 0.0f; break;
                case 2: params[i] = 1.0f; break;
                case 3: params[i] = rng() % 5 == 0 ? nan : float(rng() % 1001) / 1000.0f; break;
                default: params[i] = float(rng() % 1001) / 1000.0f; break;
            }
        }
        for (uint32_t depth : {FF_DEPTH_24, FF_DEPTH_32}) {
            for (auto [w, h] : {std::pair{37u, 11u}, std::pair{64u, 48u}}) {
                SCOPED_TRACE(testing::Message() << "set " << set << ", depth " << depth << ", " << w << "x" << h);
                // The seed differs per set and width, e.g. set 2 at width 37 gives 237, and both
                // twins get the same one.
                const unsigned seed = unsigned(set * 100 + w);
                EXPECT_EQ(renderRun(native, w, h, depth, params, seed), renderRun(generic, w, h, depth, params, seed));
            }
        }
    }
}

// VYR_PLUGIN_NAMES expands to the comma-separated plug-in names, so each one becomes one instance
// of the suite, named by its own string.
std::vector<std::string> pluginNames() { return {VYR_PLUGIN_NAMES}; }

INSTANTIATE_TEST_SUITE_P(Plugins, GenericTwin, testing::ValuesIn(pluginNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace vyr::test
