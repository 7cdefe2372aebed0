// VyrFault: a plug-in for proving that the Gem host test notices a plug-in
// that misbehaves. In any host but Pd it passes frames through, byte 0 of every
// pixel XORed with "Mask" (0 by default); inside Pd it does what the variable
// VYR_FAULT names: "crash", "hang", "error" (an error line) or "wrong" (one
// byte of the frame changed).
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform.h"
#include "plugin.h"

namespace {

enum class Fault { None, Crash, Hang, Error, Wrong };

Fault faultInThisHost() {
    std::ifstream comm("/proc/self/comm");
    std::string process;
    std::getline(comm, process);
    const char* name = std::getenv("VYR_FAULT");
    if (process != "pd" || !name) return Fault::None;
    if (!std::strcmp(name, "crash")) return Fault::Crash;
    if (!std::strcmp(name, "hang")) return Fault::Hang;
    if (!std::strcmp(name, "error")) return Fault::Error;
    if (!std::strcmp(name, "wrong")) return Fault::Wrong;
    return Fault::None;
}

class FaultEffect : public vyr::Effect {
public:
    enum Param { kLevel, kMask, kParamCount };
    static constexpr vyr::ParamConst kParams[] = {
        {kLevel, "Level", 0.5f, vyr::scale(255)},
        {kMask, "Mask", 0.0f, vyr::scale(255)},
    };

    explicit FaultEffect(const vyr::EffectSetup& setup) : Effect(setup), fFault(faultInThisHost()) {}

    void render(const vyr::FrameView& f) override {
        const auto mask = uint8_t(scaled(kMask));
        const size_t bytes = f.frameBytes(), step = size_t(f.channels);
        std::memcpy(f.out, f.in, bytes);
        for (size_t i = 0; i < bytes; i += step) f.out[i] ^= mask;
        switch (fFault) {
            case Fault::None: break;
            case Fault::Crash: raise(SIGSEGV); break;
            case Fault::Hang:
                for (;;) pause();
            case Fault::Error: vyr::showErrorBox("Error: a fault on purpose", "processFrame Error"); break;
            case Fault::Wrong: f.out[0] ^= 1; break;
        }
    }

private:
    const Fault fFault;
};

}  // namespace

VYR_PLUGIN(FaultEffect, "zqF0", "VyrFault", 1, "Misbehaves inside Pd on purpose");
