// One plug-in: its identity, its effect and the FreeFrame entry point. A
// plug-in target is one line:
//     VYR_PLUGIN(vyr::MyEffect, "zq1d", "VyrMyEffect", 898, "What it does");
// The parameters are the effect's own rows (MyEffect::kParams).
#pragma once

#include <cstdint>
#include <iterator>

#include "effect.h"
#include "freeframe.h"

namespace vyr {

// The compiled-in constants of one plug-in.
struct PlugDescriptor {
    const char* plugUniqueID;  // 4 characters
    const char* plugName;      // at most 15 characters
    uint32_t plugMinorVersion;
    const char* plugDescription;
    uint32_t paramTypeAnswer = FF_TYPE_STANDARD;
    bool hasMultiEntry = true;  // offers function code 16
    // Filled from the effect by describe().
    uint32_t paramCount = 0;
    const ParamConst* paramTable = nullptr;
    EffectFactory factory = nullptr;
};

// A descriptor with the effect's parameter rows and factory.
template <class E>
constexpr PlugDescriptor describe(PlugDescriptor d) {
    static_assert(idsInOrder(E::kParams), "parameter rows must be in slot order");
    d.paramCount = uint32_t(std::size(E::kParams));
    d.paramTable = E::kParams;
    d.factory = &makeEffect<E>;
    return d;
}

// The descriptor and the two static records handed to the host, filled once
// when the library loads.
struct Plugin {
    explicit Plugin(const PlugDescriptor& descriptor);

    const PlugDescriptor descriptor;
    char about[128];  // "<name> - Version 3.<minor> - <maker>"
    PlugInfoStruct info{};
    PlugExtendedInfoStruct extendedInfo{};
};

// The capability table that every plug-in answers.
uint32_t pluginCaps(uint32_t index);

// Everything plugMain does.
FFMixed dispatch(Plugin& plugin, uint32_t code, FFMixed value, FFInstanceID instance) noexcept;

}  // namespace vyr

// The one symbol a plug-in library exports.
#ifdef _WIN32
#define VYR_EXPORT __declspec(dllexport)
#else
#define VYR_EXPORT __attribute__((visibility("default")))
#endif

#define VYR_PLUGIN(Effect, ...)                                                                        \
    namespace {                                                                                        \
    vyr::Plugin gVyrPlugin(vyr::describe<Effect>(vyr::PlugDescriptor{__VA_ARGS__}));                   \
    }                                                                                                  \
    extern "C" VYR_EXPORT vyr::FFMixed FF_CALL plugMain(uint32_t code, vyr::FFMixed value,            \
                                                        vyr::FFInstanceID instance) {                  \
        return vyr::dispatch(gVyrPlugin, code, value, instance);                                       \
    }
