// dlopen and its companions over LoadLibrary, so that the tests load a
// plug-in DLL as they load a shared object on Linux.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>

#define RTLD_LAZY 1
#define RTLD_NOW 2
#define RTLD_LOCAL 0

namespace vyr::test::dl {

// The last failure's text on this thread, or empty.
inline thread_local char gError[300];

inline void fail(const char* what, const char* name) {
    std::snprintf(gError, sizeof gError, "%s %s: Windows error %lu", what, name ? name : "(null)",
                  static_cast<unsigned long>(GetLastError()));
}

}  // namespace vyr::test::dl

inline void* dlopen(const char* path, int /*flags*/) {
    HMODULE module = path ? LoadLibraryA(path) : GetModuleHandleA(nullptr);
    if (!module) vyr::test::dl::fail("LoadLibrary", path);
    return reinterpret_cast<void*>(module);
}

inline void* dlsym(void* handle, const char* name) {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
    if (!symbol) vyr::test::dl::fail("GetProcAddress", name);
    return reinterpret_cast<void*>(symbol);
}

inline int dlclose(void* handle) { return FreeLibrary(static_cast<HMODULE>(handle)) ? 0 : -1; }

// Answers the last failure once, then null, as dlerror does.
inline const char* dlerror() {
    static thread_local char answered[sizeof vyr::test::dl::gError];
    if (!vyr::test::dl::gError[0]) return nullptr;
    std::snprintf(answered, sizeof answered, "%s", vyr::test::dl::gError);
    vyr::test::dl::gError[0] = 0;
    return answered;
}
