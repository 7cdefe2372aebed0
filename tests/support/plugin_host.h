// A minimal host for tests: loads a built plug-in with dlopen and drives it
// through plugMain only.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "freeframe.h"

namespace vyr::test {

using PlugMainFn = FFMixed (*)(uint32_t, FFMixed, FFInstanceID);

inline std::string pluginPath(const std::string& name) { return std::string(VYR_PLUGIN_DIR) + "/" + name + ".so"; }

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

class LoadedPlugin {
public:
    explicit LoadedPlugin(const std::string& name) {
        fHandle = dlopen(pluginPath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
        if (fHandle) fPlugMain = reinterpret_cast<PlugMainFn>(dlsym(fHandle, "plugMain"));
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
    uint32_t processFrameCopy(FFInstanceID instance, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) const {
        void* inputs[1] = {const_cast<uint8_t*>(in.data())};
        ProcessFrameCopyStruct p{1, inputs, out.data()};
        return callP(FF_PROCESSFRAMECOPY, &p, instance);
    }

private:
    void* fHandle = nullptr;
    PlugMainFn fPlugMain = nullptr;
};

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

inline StderrCapture::StderrCapture() {
    char name[] = "/tmp/vyr-stderr-XXXXXX";
    fFd = mkstemp(name);
    fPath = name;
    fflush(stderr);
    fSaved = dup(2);
    dup2(fFd, 2);
}

inline StderrCapture::~StderrCapture() {
    fflush(stderr);
    dup2(fSaved, 2);
    close(fSaved);
    close(fFd);
    unlink(fPath.c_str());
}

inline std::string StderrCapture::text() {
    fflush(stderr);
    std::string s;
    char buf[4096];
    ssize_t n;
    lseek(fFd, 0, SEEK_SET);
    while ((n = read(fFd, buf, sizeof buf)) > 0) s.append(buf, size_t(n));
    return s;
}

}  // namespace vyr::test
