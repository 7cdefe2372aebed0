// Instances of one plug-in and of different plug-ins rendering on different
// host threads at once, parameters set between frames: each instance gives
// the bytes it gives alone. CI also runs this under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin_host.h"
#include "plugin_list.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Large enough that every frame is shared among the thread pool.
constexpr uint32_t kWidth = 160, kHeight = 120;
constexpr int kFrames = 4;

struct Job {
    const LoadedPlugin* plugin;
    uint32_t depth;
    int seed;
};

Bytes frameFor(const Job& job, int t) {
    const int c = job.depth == FF_DEPTH_32 ? 4 : 3;
    Bytes f(size_t(kWidth) * kHeight * c);
    for (size_t i = 0; i < f.size(); ++i) f[i] = uint8_t(i * 7 + (i / 331) * 13 + t * 41 + job.seed * 5);
    return f;
}

// One instance's whole life; the outputs of all its frames, one after another.
Bytes run(const Job& job) {
    const LoadedPlugin& p = *job.plugin;
    FFInstanceID inst = p.instantiate(kWidth, kHeight, job.depth);
    if (!inst) return {};
    const uint32_t params = p.callU(FF_GETNUMPARAMETERS, 0);
    Bytes outputs;
    for (int t = 0; t < kFrames; ++t) {
        for (uint32_t i = 0; i < params; ++i)
            p.setParameter(inst, i, float((job.seed * 37 + t * 11 + int(i) * 23) % 101) / 100.0f);
        // Frames alternate between processFrame and processFrameCopy.
        const Bytes in = frameFor(job, t);
        Bytes out = in;
        if ((t % 2 ? p.processFrameCopy(inst, in, out) : p.processFrame(inst, out)) != FF_SUCCESS) return {};
        outputs.insert(outputs.end(), out.begin(), out.end());
    }
    p.deInstantiate(inst);
    return outputs;
}

TEST(Concurrency, InstancesOfEveryPluginRenderAtOnceAsAlone) {
    std::vector<std::unique_ptr<LoadedPlugin>> plugins;
    for (const char* name : {VYR_PLUGIN_NAMES}) {
        plugins.push_back(std::make_unique<LoadedPlugin>(name));
        ASSERT_TRUE(plugins.back()->ok()) << name << ": " << dlerror();
    }
    // Three instances of each plug-in, of both depths.
    std::vector<Job> jobs;
    for (const auto& p : plugins)
        for (int k = 0; k < 3; ++k) jobs.push_back({p.get(), k == 1 ? FF_DEPTH_24 : FF_DEPTH_32, int(jobs.size())});

    std::vector<Bytes> alone;
    for (const Job& job : jobs) {
        alone.push_back(run(job));
        ASSERT_FALSE(alone.back().empty());
    }

    std::vector<Bytes> together(jobs.size());
    std::atomic<size_t> ready{0};
    std::vector<std::thread> threads;
    for (size_t j = 0; j < jobs.size(); ++j)
        threads.emplace_back([&, j] {
            ++ready;
            while (ready < jobs.size()) std::this_thread::yield();
            together[j] = run(jobs[j]);
        });
    for (auto& t : threads) t.join();
    for (size_t j = 0; j < jobs.size(); ++j) EXPECT_EQ(together[j], alone[j]) << "instance " << j;
}

}  // namespace
}  // namespace vyr::test
