// What the plug-ins take from the operating system: the library entry point,
// the processor-feature word, the error box and a mutex that survives fork.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace vyr {

// Processor features that select between the code paths of a routine.
enum CpuFeature : uint32_t {
    kCpuSse = 1u << 0,
    kCpuSse2 = 1u << 1,
    kCpuSse41 = 1u << 2,
    kCpuDaz = 1u << 3,  // denormals-are-zero is supported by the SSE control register
};

// The feature word, filled by the library entry point (and on first use).
uint32_t cpuFeatures();
inline bool hasSse41() { return (cpuFeatures() & kCpuSse41) != 0; }

// A routine's SSE4.1 form where the build has one (VYR_SIMD), else null, so
// that a generic-only build references none:
//     fRow = pickPath(rowGeneric, VYR_SSE41(rowSse41));
#if VYR_SIMD
#define VYR_SSE41(routine) (routine)
#else
#define VYR_SSE41(routine) nullptr
#endif

// The path for this processor, chosen once by whoever holds it.
template <class T>
T pickPath(T generic, std::type_identity_t<T> sse41) {
    return sse41 && hasSse41() ? sse41 : generic;
}

// Tests force a code path with this; 0 would mean "generic only".
void overrideCpuFeatures(uint32_t features);
void restoreCpuFeatures();

// The steps of the library entry point: feature word, flush-to-zero and
// denormals-are-zero on the calling thread, the fork watch.
// Runs as an ELF constructor when the library is loaded; on Windows DllMain
// runs it on process and thread attach and detach.
void libraryEntry();

// Flush-to-zero and denormals-are-zero on the calling thread, where the
// processor has them: the library entry point's first step, and the first
// thing a thread of the library's own does.
void setFloatMode();

// The processors this process may run on.
int processorCount();

// True in a child process that a host forked after the library was loaded:
// the library's worker threads were not copied into it, so its parallel
// loops must stay on the calling thread.
bool inForkedChild();

// A mutex that a forked child never inherits held: the thread that forks
// takes every one first (waiting for whoever holds it) and lets them go again
// in the parent and in the child. Only for objects defined at namespace
// scope, which are all made while the library loads, before any host thread
// calls in; never hold two at once.
class ForkSafeMutex {
public:
    ForkSafeMutex();
    ForkSafeMutex(const ForkSafeMutex&) = delete;
    ForkSafeMutex& operator=(const ForkSafeMutex&) = delete;

    void lock() { fLock.lock(); }
    void unlock() { fLock.unlock(); }

private:
    friend struct ForkSafeList;
    std::mutex fLock;
    ForkSafeMutex* fNext = nullptr;
};

// A message for the performer. On Windows a modal MessageBoxA with no owner
// window and an OK button. On Linux one line "caption: text" on standard
// error; it never blocks the host.
void showErrorBox(const char* text, const char* caption);

// Asks the system to back the whole pages of a large buffer, when they are
// first touched, with huge pages where it offers them: a few faults in place
// of thousands. Untouched memory still costs nothing. A no-op elsewhere.
void adviseHugePages(void* data, size_t bytes);

// Tests capture the boxes through this seam; a null sink restores stderr.
using ErrorBoxSink = void (*)(const char* text, const char* caption, void* context);
void setErrorBoxSink(ErrorBoxSink sink, void* context);

}  // namespace vyr
