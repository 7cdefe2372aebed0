// The thread pool behind runPasses.
//
// A host decodes, renders and mixes on its own threads while a plug-in runs,
// so some of our threads are always waiting for a core. The pool is built so
// that a frame never waits for a thread, only for work in flight:
// - A job's chunks are numbered across its steps and claimed one at a time
//   from one counter, by the calling thread and by whichever workers are
//   awake. A worker that has not woken yet claims nothing and is not waited
//   for (a team that joins every thread at the end of each region is: with
//   two busy background processes every frame then took 8 to 20 ms at
//   1920 x 1080, in steps of the scheduler's slice).
// - A chunk of a step starts once every chunk of the steps before it is done;
//   that is the only wait inside a job.
// - A thread that has to wait spins briefly (work in flight ends within a
//   chunk's time, about 10 us) and then sleeps, so that waiting threads never
//   hold a core that the host needs. Medians at 1920 x 1080 x 32 in memcpy
//   times, unloaded / beside two busy processes, for spins of 0, 50 and
//   400 us: BeamPulse1 1.64/1.74, 1.33/1.66, 1.03/1.82; MirrorSelf1
//   4.60/5.23, 3.40/5.09, 3.73/5.86; Halo2 1.79/2.54, 1.29/1.89, 1.47/2.18.
// - One worker for every processor the process may run on, beside the calling
//   thread, started on the first frame that is shared; they live as long as
//   the process (the library stays mapped, see plugins/CMakeLists.txt).
// - One job at a time: a second host thread waits for the pool rather than
//   crowding it; a pass that itself runs passes runs them on its own thread.
#include "parallel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform.h"

namespace vyr {
namespace detail {
namespace {

// More steps than any effect states; a longer job runs on the calling thread.
constexpr int kMaxSteps = 16;
// Chunks per step are capped, so that a job's chunk numbers fit 32 bits
// whatever the frame's size: a huge frame gets larger chunks.
constexpr int64_t kMaxChunksPerStep = int64_t(1) << 20;
// How long a waiting thread spins before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(50);

constexpr int kMaxWorkers = 63;

std::atomic<int> gLimit{0};

inline void relax() {
#if defined(__i386__) || defined(__x86_64__)
    _mm_pause();
#endif
}

// Spins until ready() or for kSpin; then true if it became ready.
template <class Ready>
bool spinFor(const Ready& ready) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            relax();
        }
        if (std::chrono::steady_clock::now() >= until) return ready();
    }
}

// Where threads sleep until a condition holds. A thread that makes the
// condition true calls wakeAll, which costs one atomic load while nobody
// sleeps. (Not std::atomic::wait: without futexes, as on Windows, the
// library's version of it can miss a wake-up.) The condition's own atomics are
// sequentially consistent, as the sleeper count is: either the waker sees a
// sleeper or the sleeper sees the condition.
class Sleepers {
public:
    template <class Ready>
    void waitUntil(const Ready& ready) {
        std::unique_lock<std::mutex> hold(fLock);
        fCount.fetch_add(1);
        while (!ready()) fWake.wait(hold);
        fCount.fetch_sub(1);
    }
    void wakeAll() {
        if (fCount.load() == 0) return;
        { const std::lock_guard<std::mutex> hold(fLock); }
        fWake.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fWake;
    std::atomic<int> fCount{0};
};

void runSerially(const Step* steps, int count) {
    for (int s = 0; s < count; ++s)
        if (steps[s].count > 0) steps[s].run(steps[s].body, 0, steps[s].count);
}

class Pool {
public:
    static Pool& instance() {
        static Pool* const pool = new Pool;  // never destroyed: workers may outlive static destructors
        return *pool;
    }

    int workers() const { return fWanted; }

    // Whether the calling thread serves a job now: the job's caller or a
    // worker. (Not thread_local: a sanitizer's leak check trips over the
    // dynamic TLS of a loaded library's threads.)
    bool serving() const {
        const std::thread::id self = std::this_thread::get_id();
        if (fOwner.load(std::memory_order_relaxed) == self) return true;
        for (int i = 0; i < fWanted; ++i)
            if (fWorkerIds[i].load(std::memory_order_relaxed) == self) return true;
        return false;
    }

    void run(const Step* steps, int count) {
        const std::lock_guard<std::mutex> hold(fSubmit);
        start();
        if (fStartedWorkers == 0) return runSerially(steps, count);
        // The job: its description first, then the claim counter that
        // publishes it, then the wake-up.
        const auto chunksOf = [](int64_t items, int64_t chunk) { return (items + chunk - 1) / chunk; };
        uint32_t first = 0;
        for (int s = 0; s < count; ++s) {
            fSteps[s] = steps[s];
            fSteps[s].chunk = std::max(steps[s].chunk, chunksOf(steps[s].count, kMaxChunksPerStep));
            fFirst[s] = first;
            first += uint32_t(chunksOf(fSteps[s].count, fSteps[s].chunk));
        }
        fFirst[count] = first;
        fDone.store(0, std::memory_order_relaxed);
        fClaim.store(uint64_t(first) << 32, std::memory_order_release);
        fWake.fetch_add(1);
        fIdle.wakeAll();

        fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        serve();
        waitDone(first);
        fOwner.store(std::thread::id(), std::memory_order_relaxed);
    }

private:
    Pool() : fWanted(std::min(processorCount() - 1, kMaxWorkers)) {}

    // The workers, on the first shared frame; as many as the system lets us have.
    void start() {
        if (fStarted) return;
        fStarted = true;
        const uint32_t wake = fWake.load(std::memory_order_relaxed);
        try {
            for (; fStartedWorkers < fWanted; ++fStartedWorkers)
                std::thread([this, i = fStartedWorkers, wake] { work(i, wake); }).detach();
        } catch (...) {
            // Fewer workers, or none: the frames still render.
        }
        // Every worker is running before the first job: none is still being
        // set up (inside the system's allocator, say) when the host forks.
        fWaiting.waitUntil([&] { return fReady.load() >= fStartedWorkers; });
    }

    void work(int index, uint32_t seen) {
        setFloatMode();
        fWorkerIds[index].store(std::this_thread::get_id(), std::memory_order_relaxed);
        fReady.fetch_add(1);
        fWaiting.wakeAll();
        for (;;) {
            const auto woken = [&] { return fWake.load() != seen; };
            if (!spinFor(woken)) fIdle.waitUntil(woken);
            seen = fWake.load();
            const int limit = gLimit.load(std::memory_order_relaxed);
            if (limit <= 0 || index < limit - 1) serve();
        }
    }

    // Claims and runs chunks of the current job until none is left to claim.
    // A claim succeeds only on the counter's current value, so a chunk is
    // always one of the job being run, whose description it then reads.
    void serve() {
        uint64_t claim = fClaim.load(std::memory_order_acquire);
        for (;;) {
            if (uint32_t(claim) >= uint32_t(claim >> 32)) return;
            if (fClaim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
                runChunk(uint32_t(claim));
                claim = fClaim.load(std::memory_order_acquire);
            }
        }
    }

    void runChunk(uint32_t chunk) {
        int s = 0;
        while (chunk >= fFirst[s + 1]) ++s;
        const Step& step = fSteps[s];
        const uint32_t stepEnd = fFirst[s + 1];
        waitDone(fFirst[s]);
        const int64_t begin = int64_t(chunk - fFirst[s]) * step.chunk;
        step.run(step.body, begin, std::min(step.count, begin + step.chunk));
        // The chunk that ends a step wakes whoever waits for it.
        if (fDone.fetch_add(1) + 1 == stepEnd) fWaiting.wakeAll();
    }

    void waitDone(uint32_t target) {
        const auto reached = [&] { return fDone.load() >= target; };
        if (!spinFor(reached)) fWaiting.waitUntil(reached);
    }

    const int fWanted;
    std::mutex fSubmit;
    std::atomic<std::thread::id> fOwner{};
    std::atomic<std::thread::id> fWorkerIds[kMaxWorkers] = {};
    bool fStarted = false;
    int fStartedWorkers = 0;
    std::atomic<int> fReady{0};

    Step fSteps[kMaxSteps] = {};
    uint32_t fFirst[kMaxSteps + 1] = {};
    std::atomic<uint64_t> fClaim{0};  // chunks in the job << 32 | next chunk to claim
    std::atomic<uint32_t> fDone{0};   // chunks of the job finished
    std::atomic<uint32_t> fWake{0};   // one more for every job
    Sleepers fIdle;                   // workers between jobs
    Sleepers fWaiting;                // threads waiting for a step's end, or the caller for the workers' start
};

// Made as the library loads, so that no first use is in progress when a host
// forks: a child would wait for it for ever.
[[maybe_unused]] Pool& gPoolAtLoad = Pool::instance();

}  // namespace

void runSteps(const Step* steps, int count, bool shared) {
    const int limit = gLimit.load(std::memory_order_relaxed);
    if (!shared || count > kMaxSteps || inForkedChild() || limit == 1 || Pool::instance().workers() == 0 ||
        Pool::instance().serving())
        return runSerially(steps, count);
    Pool::instance().run(steps, count);
}

}  // namespace detail

int threadCount() {
    const int all = detail::Pool::instance().workers() + 1;
    const int limit = detail::gLimit.load(std::memory_order_relaxed);
    return limit > 0 ? std::min(limit, all) : all;
}

void limitThreads(int threads) { detail::gLimit.store(std::max(threads, 0), std::memory_order_relaxed); }

}  // namespace vyr
