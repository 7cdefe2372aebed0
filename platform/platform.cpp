#include "platform.h"

#include <algorithm>
#include <atomic>
#include <thread>
#if defined(__unix__)
#include <pthread.h>
#endif
#include <cstdio>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vyr {
namespace {

// A word set by overrideCpuFeatures, with kOverridden beside it; 0 when the
// processor's own word stands.
constexpr uint64_t kOverridden = uint64_t(1) << 32;
std::atomic<uint64_t> gOverride{0};
std::atomic<bool> gForkedChild{false};

}  // namespace

#if defined(__unix__)
// Every ForkSafeMutex of the library, and a lock of its own that keeps the
// list as it is from the moment a fork takes them to the moment it lets them go.
struct ForkSafeList {
    static inline std::mutex listLock;
    static inline ForkSafeMutex* first = nullptr;

    static void add(ForkSafeMutex* m) {
        const std::lock_guard<std::mutex> hold(listLock);
        m->fNext = first;
        first = m;
    }
    static void lockAll() {
        listLock.lock();
        for (ForkSafeMutex* m = first; m; m = m->fNext) m->lock();
    }
    static void unlockAll() {
        for (ForkSafeMutex* m = first; m; m = m->fNext) m->unlock();
        listLock.unlock();
    }
};

ForkSafeMutex::ForkSafeMutex() { ForkSafeList::add(this); }
#else
ForkSafeMutex::ForkSafeMutex() = default;  // no fork
#endif

namespace {

#if defined(__unix__)
void onForkParent() { ForkSafeList::unlockAll(); }
void onForkChild() {
    gForkedChild.store(true, std::memory_order_relaxed);
    ForkSafeList::unlockAll();
}
#endif

ErrorBoxSink gSink = nullptr;
void* gSinkContext = nullptr;

uint32_t probeFeatures() {
    uint32_t word = 0;
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        if (d & bit_SSE) word |= kCpuSse;
        if (d & bit_SSE2) word |= kCpuSse2;
        if (c & bit_SSE4_1) word |= kCpuSse41;
    }
    if ((word & kCpuSse) && (d & bit_FXSAVE)) {
        // The MXCSR mask from FXSAVE tells whether DAZ (bit 6) may be set.
        alignas(16) unsigned char area[512] = {};
        asm volatile("fxsave %0" : "=m"(area));
        uint32_t mask = uint32_t(area[28]) | uint32_t(area[29]) << 8 | uint32_t(area[30]) << 16 |
                        uint32_t(area[31]) << 24;
        if (mask == 0) mask = 0xFFBF;  // processors that leave the field 0 lack DAZ
        if (mask & 0x40) word |= kCpuDaz;
    }
#endif
    return word;
}

// The processor's word, asked once: CPUID is slow inside a virtual machine,
// and tests restore the word often.
uint32_t probedFeatures() {
    static const uint32_t word = probeFeatures();
    return word;
}

#ifndef _WIN32
__attribute__((constructor)) void onLoad() { libraryEntry(); }
#endif

}  // namespace

uint32_t cpuFeatures() {
    const uint64_t override = gOverride.load(std::memory_order_relaxed);
    return override & kOverridden ? uint32_t(override) : probedFeatures();
}

void overrideCpuFeatures(uint32_t features) { gOverride = kOverridden | features; }

void restoreCpuFeatures() { gOverride = 0; }

void setFloatMode() {
    const uint32_t features = cpuFeatures();
#if defined(__i386__) || defined(__x86_64__)
    if (features & kCpuSse) {
        unsigned mxcsr = _mm_getcsr() | 0x8000u;  // flush-to-zero
        if (features & kCpuDaz) mxcsr |= 0x40u;   // denormals-are-zero
        _mm_setcsr(mxcsr);
    }
    if (features & kCpuSse41) _mm_setcsr(_mm_getcsr() | 0x8040u);
#else
    (void)features;
#endif
}

void libraryEntry() {
    setFloatMode();
#if defined(__unix__)
    static const bool forkWatched = pthread_atfork(ForkSafeList::lockAll, onForkParent, onForkChild) == 0;
    (void)forkWatched;
#endif
}

int processorCount() {
#if defined(__linux__)
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1, int(std::thread::hardware_concurrency()));
}

bool inForkedChild() { return gForkedChild.load(std::memory_order_relaxed); }

void showErrorBox(const char* text, const char* caption) {
    if (!text) text = "";
    if (!caption) caption = "";
    if (gSink) {
        gSink(text, caption, gSinkContext);
        return;
    }
#ifdef _WIN32
    MessageBoxA(nullptr, text, caption, MB_OK);
#else
    std::fprintf(stderr, "%s: %s\n", caption, text);
#endif
}

void setErrorBoxSink(ErrorBoxSink sink, void* context) {
    gSink = sink;
    gSinkContext = context;
}

void adviseHugePages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t start = (uintptr_t(data) + page - 1) & ~(page - 1);
    const uintptr_t end = (uintptr_t(data) + bytes) & ~(page - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);  // advice only
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace vyr

#ifdef _WIN32
// Windows calls this for the process and for every thread that starts or ends
// while the library is loaded, so each host thread and each of the library's
// workers gets the floating-point mode. The module is pinned on the first
// call: a host's FreeLibrary must not unmap code that the workers still run.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    vyr::libraryEntry();
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE self = nullptr;
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                           reinterpret_cast<LPCWSTR>(module), &self);
    }
    return TRUE;
}
#endif
