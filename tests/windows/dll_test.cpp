// What a plug-in DLL does for its host beyond plugMain: its entry point sets
// the floating-point mode for every thread, and the DLL stays mapped when a
// host frees it (its worker threads outlive the call).
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <string>
#include <thread>

#include "plugin_host.h"

namespace vyr::test {
namespace {

// The DLL's entry point, as the system calls it.
using EntryFn = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);
EntryFn entryPoint(HMODULE module) {
    const auto* base = reinterpret_cast<const uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    return reinterpret_cast<EntryFn>(const_cast<uint8_t*>(base) + nt->OptionalHeader.AddressOfEntryPoint);
}

// The system calls the entry point on every thread that starts or ends while
// the DLL is loaded. Here the test plays the system's part: 64-bit Windows
// (and Wine) gives a new thread its initial control register back after the
// notifications, so only the entry point's own work can be seen.
TEST(Dll, EntryPointSetsFlushToZeroForEveryThread) {
    LoadedPlugin plugin("VyrBeamPulse1");
    ASSERT_TRUE(plugin.ok());
    const auto module = static_cast<HMODULE>(plugin.handle());
    const EntryFn entry = entryPoint(module);
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH}) {
        unsigned before = 0, after = 0;
        BOOL answer = FALSE;
        std::thread([&] {
            _mm_setcsr(0x1F80);  // the power-on default: no FTZ, no DAZ
            before = _mm_getcsr();
            answer = entry(module, reason, nullptr);
            after = _mm_getcsr();
        }).join();
        EXPECT_EQ(answer, TRUE) << reason;
        EXPECT_EQ(before & 0x8040u, 0u) << reason;
        EXPECT_EQ(after & 0x8040u, 0x8040u) << "flush-to-zero and denormals-are-zero, reason " << reason;
    }
}

TEST(Dll, StaysLoadedWhenTheHostFreesIt) {
    const std::string path = pluginPath("VyrBeamPulse2");
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr);
    auto plugMain = reinterpret_cast<PlugMainFn>(reinterpret_cast<void*>(GetProcAddress(module, "plugMain")));
    ASSERT_NE(plugMain, nullptr);
    const uint32_t paramCount = plugMain(FF_GETNUMPARAMETERS, mixedU(0), nullptr).UIntValue;
    FreeLibrary(module);
    FreeLibrary(module);  // more often than loaded
    HMODULE still = nullptr;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &still));
    ASSERT_EQ(still, module);
    EXPECT_EQ(plugMain(FF_GETNUMPARAMETERS, mixedU(0), nullptr).UIntValue, paramCount) << "still answers";
}

}  // namespace
}  // namespace vyr::test
