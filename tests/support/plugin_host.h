// A minimal host for tests: loads a built plug-in with dlopen (LoadLibrary on
// Windows, through support/windows/dlfcn.h) and drives it through plugMain only.
#pragma once

#include <dlfcn.h>

#ifdef _WIN32
#include <mutex>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "freeframe.h"

namespace vyr::test {

using PlugMainFn = FFMixed(FF_CALL*)(uint32_t, FFMixed, FFInstanceID);

#ifdef _WIN32
// Appended to a name by pluginPath: a DLL on Windows, a shared object elsewhere.
constexpr const char* kLibrarySuffix = ".dll";
// Declared here because the LoadedPlugin constructor calls it before its definition further down.
inline void catchErrorBoxes(void* module);  // below
#else
constexpr const char* kLibrarySuffix = ".so";
#endif

// Joins the build's plug-in directory, the name and the platform suffix, so "trail" becomes
// VYR_PLUGIN_DIR + "/trail.so" on Linux.
inline std::string pluginPath(const std::string& name) {
    return std::string(VYR_PLUGIN_DIR) + "/" + name + kLibrarySuffix;
}

// Fills the whole pointer-sized value, as a real 64-bit host may leave
// garbage in the upper half of an integer argument.
inline FFMixed mixedU(uint32_t u) {
    FFMixed m;
    std::memset(&m, 0xA5, sizeof m);
    m.UIntValue = u;
    return m;
}
inline FFMixed mixedP(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// Owns one loaded library and its plugMain entry, and every other call goes through call. It is
// not copyable, since two copies would each dlclose the same handle.
class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string& name) {
        fHandle = dlopen(pluginPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
        // fPlugMain stays null when the library fails to load or lacks the export, which ok()
        // reports; call requires ok(), as it calls through the pointer directly.
        if (fHandle) fPlugMain = reinterpret_cast<PlugMainFn>(dlsym(fHandle, "plugMain"));
#ifdef _WIN32
        // Redirects the DLL's MessageBoxA import before any plugMain call, so boxes shown during
        // the tests can be recorded.
        if (fHandle) catchErrorBoxes(fHandle);
#endif
    }
    ~LoadedPlugin() {
        if (fHandle) dlclose(fHandle);
    }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    bool ok() const { return fPlugMain != nullptr; }
    void* handle() const { return fHandle; }

    FFMixed call(uint32_t code, FFMixed value, FFInstanceID instance = nullptr) const {
        return fPlugMain(code, value, instance);
    }
    // Both helpers read the answer as its integer member, which carries status codes such as
    // FF_SUCCESS and FF_FAIL.
    uint32_t callU(uint32_t code, uint32_t value, FFInstanceID instance = nullptr) const {
        return call(code, mixedU(value), instance).UIntValue;
    }
    uint32_t callP(uint32_t code, const void* value, FFInstanceID instance = nullptr) const {
        return call(code, mixedP(value), instance).UIntValue;
    }

    // An instance, or null when instantiate fails.
    FFInstanceID instantiate(uint32_t width, uint32_t height, uint32_t bitDepth) const {
        VideoInfoStruct vi{width, height, bitDepth, 0};
        FFMixed r = call(FF_INSTANTIATE, mixedP(&vi));
        // A failing plugMain answers FF_FAIL in the integer member, so that is tested before the
        // value is taken as the instance pointer.
        if (r.UIntValue == FF_FAIL) return nullptr;
        return r.PointerValue;
    }
    uint32_t deInstantiate(FFInstanceID instance) const { return callU(FF_DEINSTANTIATE, 0, instance); }

    uint32_t setParameter(FFInstanceID instance, uint32_t index, float value) const {
        SetParameterStruct p{};
        p.ParameterNumber = index;
        p.NewParameterValue.FloatValue = value;
        return callP(FF_SETPARAMETER, &p, instance);
    }
    float getParameter(FFInstanceID instance, uint32_t index) const {
        return call(FF_GETPARAMETER, mixedU(index), instance).FloatValue;
    }
    uint32_t processFrame(FFInstanceID instance, std::vector<uint8_t>& frame) const {
        return callP(FF_PROCESSFRAME, frame.data(), instance);
    }
    // Passes one input image; out must already hold a full frame, since the plug-in writes through
    // out.data() and nothing here resizes it.
    uint32_t processFrameCopy(FFInstanceID instance, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) const {
        void* inputs[1] = {const_cast<uint8_t*>(in.data())};
        ProcessFrameCopyStruct p{1, inputs, out.data()};
        return callP(FF_PROCESSFRAMECOPY, &p, instance);
    }

private:
    void* fHandle = nullptr;
    PlugMainFn fPlugMain = nullptr;
};

#ifdef _WIN32

// The error boxes a plug-in shows, each as the line "caption: text" that Linux
// writes to standard error: catchErrorBoxes points the DLL's import of
// MessageBoxA at recordBox, which notes every box while a StderrCapture is
// alive and passes the others on to MessageBoxA.
struct BoxLog {
    std::mutex lock;
    std::string* text = nullptr;
};

inline BoxLog& boxLog() {
    static BoxLog log;
    return log;
}

// With no StderrCapture alive the call goes on to the real MessageBoxA. Otherwise the box is
// appended to the capture's text and IDOK is answered at once, as if OK were pressed; a box with
// an owner or other buttons is still recorded, after a marker.
inline int WINAPI recordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    BoxLog& log = boxLog();
    std::lock_guard<std::mutex> hold(log.lock);
    if (!log.text) return MessageBoxA(owner, text, caption, type);
    if (owner || type != MB_OK) *log.text += "(not a box with no owner window and one OK button) ";
    *log.text += std::string(caption ? caption : "(null)") + ": " + (text ? text : "(null)") + "\n";
    return IDOK;
}

// Walks the module's PE import descriptors and, in each import address table, replaces every slot
// holding user32's MessageBoxA address with recordBox. It does nothing when the module has no
// import directory or user32 is not loaded.
inline void catchErrorBoxes(void* module) {
    auto* base = static_cast<uint8_t*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!imports.VirtualAddress || !user32) return;
    const auto real = reinterpret_cast<ULONG_PTR>(GetProcAddress(user32, "MessageBoxA"));
    const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    for (; d->Name; ++d)
        for (auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); slot->u1.Function; ++slot) {
            if (slot->u1.Function != real) continue;
            DWORD was = 0;
            // The slot is made writable for the store, and its earlier protection, kept in was, is
            // put back afterwards.
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &was);
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(&recordBox);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, was, &was);
        }
}

// Captures the plug-ins' error boxes while alive.
class StderrCapture {
public:
    // Points the shared log at this capture's string; the log holds one pointer, so the latest
    // capture made receives the boxes, and any capture's destructor stops recording.
    StderrCapture() {
        std::lock_guard<std::mutex> hold(boxLog().lock);
        boxLog().text = &fText;
    }
    ~StderrCapture() {
        std::lock_guard<std::mutex> hold(boxLog().lock);
        boxLog().text = nullptr;
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    std::string text() {
        std::lock_guard<std::mutex> hold(boxLog().lock);
        return fText;
    }

private:
    std::string fText;
};

#else

// Captures what the plug-in writes to standard error (its error boxes) while alive.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string text();  // everything written so far

private:
    int fSaved = -1;
    int fFd = -1;
    std::string fPath;
};

// mkstemp creates and opens a unique file from the XXXXXX template. stderr is flushed before the
// swap so text buffered earlier reaches the real stream, then fd 2 is saved and pointed at the
// file.
inline StderrCapture::StderrCapture() {
    char name[] = "/tmp/vyr-stderr-XXXXXX";
    fFd = mkstemp(name);
    fPath = name;
    fflush(stderr);
    fSaved = dup(2);
    dup2(fFd, 2);
}

// Flushes first so text written during the capture reaches the file, then restores the saved fd 2
// and removes the file.
inline StderrCapture::~StderrCapture() {
    fflush(stderr);
    dup2(fSaved, 2);
    close(fSaved);
    close(fFd);
    unlink(fPath.c_str());
}

// After dup2, fd 2 and fFd share one file offset, so seeking to the start and reading to the end
// leaves that offset at the end, where later writes keep appending.
inline std::string StderrCapture::text() {
    fflush(stderr);
    std::string s;
    char buf[4096];
    ssize_t n;
    lseek(fFd, 0, SEEK_SET);
    while ((n = read(fFd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    return s;
}

#endif

}  // namespace vyr::test
