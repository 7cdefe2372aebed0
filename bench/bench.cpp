// Timings of the mix and of whole plug-in frames, each reported beside a
// memcpy of the same frame: counter x_memcpy = time per frame / memcpy time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "blend.h"
#include "plugin_host.h"
#include "plugin_list.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Format {
    int width, height, channels;
    size_t bytes() const { return size_t(width) * size_t(height) * size_t(channels); }
};

constexpr Format kHd4{1920, 1080, 4}, kHd3{1920, 1080, 3}, kVga4{640, 480, 4}, kVga3{640, 480, 3};

// Busy background processes, as a host's decoders and renderers keep cores
// busy: each spins until the benchmark ends.
class BusyProcesses {
public:
    explicit BusyProcesses(int n) {
        for (int i = 0; i < n; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (volatile uint64_t x = 0;; x = x + 1) {
                }
            }
            if (pid > 0) fPids.push_back(pid);
        }
    }
    ~BusyProcesses() {
        for (pid_t pid : fPids) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    BusyProcesses(const BusyProcesses&) = delete;
    BusyProcesses& operator=(const BusyProcesses&) = delete;

private:
    std::vector<pid_t> fPids;
};

// The fastest of several single-threaded copies of a frame between warm
// buffers; measured once per size, before any benchmark runs.
double memcpySeconds(size_t bytes) {
    static std::map<size_t, double> cache;
    if (auto it = cache.find(bytes); it != cache.end()) return it->second;
    std::vector<uint8_t> src(bytes, 1), dst(bytes, 2);
    double best = 1e30;
    for (int rep = 0; rep < 40; ++rep) {
        const auto t0 = Clock::now();
        std::memcpy(dst.data(), src.data(), bytes);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        if (rep >= 3) best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    benchmark::DoNotOptimize(dst.data());
    return cache[bytes] = best;
}

// Wall time per iteration of the loop that began at `start`, over the memcpy time.
void reportRatio(benchmark::State& state, size_t bytes, Clock::time_point start) {
    if (state.iterations() == 0) return;
    const double perIteration = std::chrono::duration<double>(Clock::now() - start).count() / double(state.iterations());
    state.counters["x_memcpy"] = perIteration / memcpySeconds(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// A deterministic moving clip: diagonal gradients drifting by a few pixels a
// frame, so that bright bands cross every pixel now and then.
std::vector<uint8_t> clipFrame(const Format& f, int index) {
    std::vector<uint8_t> frame(f.bytes());
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            uint8_t* p = &frame[(size_t(y) * f.width + x) * f.channels];
            p[0] = uint8_t(x + 7 * index);
            p[1] = uint8_t((x + y) / 2 + 11 * index);
            p[2] = uint8_t(y - 5 * index);
            if (f.channels == 4) p[3] = uint8_t(255 - (x ^ y));
        }
    return frame;
}

// Bytes the process's heap holds now.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_memcpy(benchmark::State& state, Format f) {
    std::vector<uint8_t> src(f.bytes(), 1), dst(f.bytes(), 2);
    const auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), f.bytes());
        benchmark::ClobberMemory();
    }
    reportRatio(state, f.bytes(), start);
}

void BM_blend(benchmark::State& state, vyr::CompOp op, Format f) {
    const std::vector<uint8_t> src1 = clipFrame(f, 0), src2 = clipFrame(f, 3);
    std::vector<uint8_t> dst(f.bytes());
    const auto start = Clock::now();
    for (auto _ : state) {
        vyr::blendByAmount(dst.data(), src1.data(), src2.data(), f.width, f.height, f.channels, 128, true, op);
        benchmark::ClobberMemory();
    }
    reportRatio(state, f.bytes(), start);
}

// processFrame through plugMain on a clip of a few frames, each processed in
// place in turn: no copy in the loop, and the effect's state keeps moving.
// With changing, parameter 0 takes a new value before every frame, so that
// whatever an effect rebuilds on a change is rebuilt each time.
void BM_plugin(benchmark::State& state, std::string name, Format f, bool changing) {
    const vyr::test::LoadedPlugin plugin(name);
    if (!plugin.ok() || plugin.callU(vyr::FF_INITIALISE, 0) != vyr::FF_SUCCESS) {
        state.SkipWithError("cannot load the plug-in");
        return;
    }
    const uint32_t depth = f.channels == 4 ? vyr::FF_DEPTH_32 : vyr::FF_DEPTH_24;
    const size_t heapBefore = heapInUse();
    vyr::FFInstanceID instance = plugin.instantiate(uint32_t(f.width), uint32_t(f.height), depth);
    if (!instance) {
        state.SkipWithError("instantiate failed");
        plugin.callU(vyr::FF_DEINITIALISE, 0);
        return;
    }
    constexpr int kClipFrames = 4;
    std::vector<std::vector<uint8_t>> clip;
    for (int i = 0; i < kClipFrames; ++i) clip.push_back(clipFrame(f, i));
    // First touch of the effect's buffers, a delay ring's every entry included.
    constexpr int kWarmFrames = 70;
    for (int i = 0; i < kWarmFrames; ++i) plugin.processFrame(instance, clip[size_t(i % kClipFrames)]);
    // What an instance holds, in frames (the clip's four frames not counted).
    state.counters["frames_held"] =
        double(heapInUse() - heapBefore - size_t(kClipFrames) * f.bytes()) / double(f.bytes());

    size_t i = 0;
    std::vector<double> frames;  // seconds of each frame
    frames.reserve(1 << 16);
    const auto start = Clock::now();
    for (auto _ : state) {
        if (changing) plugin.setParameter(instance, 0, float(i % 2) * 0.25f + 0.5f);
        const auto t0 = Clock::now();
        if (plugin.processFrame(instance, clip[i++ % kClipFrames]) != vyr::FF_SUCCESS) {
            state.SkipWithError("processFrame failed");
            break;
        }
        frames.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    reportRatio(state, f.bytes(), start);
    // The spread of single frames: what a performer sees as dropped frames,
    // in memcpy times and in milliseconds (a ratio alone moves with the cache).
    if (!frames.empty()) {
        std::sort(frames.begin(), frames.end());
        const double m = memcpySeconds(f.bytes());
        const std::pair<const char*, double> spread[] = {
            {"median", frames[frames.size() / 2]},
            {"p99", frames[std::min(frames.size() - 1, frames.size() * 99 / 100)]},
            {"worst", frames.back()}};
        for (const auto& [what, seconds] : spread) {
            state.counters[what] = seconds / m;
            state.counters[std::string(what) + "_ms"] = seconds * 1e3;
        }
    }
    plugin.deInstantiate(instance);
    plugin.callU(vyr::FF_DEINITIALISE, 0);
}

std::string label(const Format& f) {
    return std::to_string(f.width) + "x" + std::to_string(f.height) + "x" + std::to_string(f.channels * 8);
}

// With --benchmark_repetitions, "min" is the run least disturbed by other load.
void configure(benchmark::internal::Benchmark* b) {
    b->UseRealTime()->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
}

}  // namespace

int main(int argc, char** argv) {
    // --busy=N: run everything beside N busy background processes.
    int busy = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--busy=", 7) == 0) {
            busy = std::atoi(argv[i] + 7);
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    for (const Format& f : {kVga3, kVga4, kHd3, kHd4}) {
        benchmark::AddCustomContext("memcpy " + label(f) + " (us)", std::to_string(memcpySeconds(f.bytes()) * 1e6));
        configure(benchmark::RegisterBenchmark(("memcpy/" + label(f)).c_str(), BM_memcpy, f));
    }

    // 3-byte pixels are always mixed with over, whatever the operator.
    configure(benchmark::RegisterBenchmark(("blendByAmount/over/" + label(kHd3)).c_str(), BM_blend, vyr::compOver, kHd3));
    const std::pair<vyr::CompOp, const char*> ops[] = {
        {vyr::compOver, "over"}, {vyr::compAtop, "atop"}, {vyr::compPlus, "plus"}};
    for (const auto& [op, name] : ops)
        configure(benchmark::RegisterBenchmark(("blendByAmount/" + std::string(name) + "/" + label(kHd4)).c_str(),
                                               BM_blend, op, kHd4));

    // Plug-ins are benchmarked as their libraries appear.
    for (const char* name : {VYR_PLUGIN_NAMES}) {
        for (const Format& f : {kVga3, kVga4, kHd3, kHd4})
            configure(benchmark::RegisterBenchmark((std::string(name) + "/" + label(f)).c_str(), BM_plugin,
                                                   std::string(name), f, false));
        configure(benchmark::RegisterBenchmark((std::string(name) + "/changing/" + label(kHd4)).c_str(), BM_plugin,
                                               std::string(name), kHd4, true));
    }

    if (busy > 0) benchmark::AddCustomContext("busy background processes", std::to_string(busy));
    const BusyProcesses background(busy);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
