// One plug-in: its descriptor, its effect and the FreeFrame entry point.
// A plug-in target is a descriptor table and one line:
//     VYR_PLUGIN(kDescriptor, MyEffect)
#pragma once

#include <cstdint>

#include "freeframe.h"
#include "plug_obj.h"

namespace vyr {

using InstanceFactory = PlugObj* (*)(const PlugDescriptor&, const VideoInfoStruct&);

template <class Effect>
PlugObj* createInstance(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo) {
    return new Effect(descriptor, videoInfo);
}

// The descriptor, the factory of the effect's instances and the two static
// records handed to the host, filled once when the library loads.
struct Plugin {
    Plugin(const PlugDescriptor& descriptor, InstanceFactory factory);

    const PlugDescriptor& descriptor;
    InstanceFactory factory;
    PlugInfoStruct info{};
    PlugExtendedInfoStruct extendedInfo{};
};

// The capability table that every plug-in answers.
uint32_t pluginCaps(uint32_t index);

// Everything plugMain does.
FFMixed dispatch(Plugin& plugin, uint32_t code, FFMixed value, FFInstanceID instance) noexcept;

}  // namespace vyr

#define VYR_PLUGIN(descriptor, Effect)                                                                \
    namespace {                                                                                       \
    vyr::Plugin gVyrPlugin(descriptor, &vyr::createInstance<Effect>);                                 \
    }                                                                                                 \
    extern "C" __attribute__((visibility("default"))) vyr::FFMixed plugMain(                          \
        uint32_t code, vyr::FFMixed value, vyr::FFInstanceID instance) {                              \
        return vyr::dispatch(gVyrPlugin, code, value, instance);                                      \
    }

// The about text: the name, the version and the maker's line.
#define VYR_ABOUT(name, minor) name " - Version 3." minor " - Vyr live video effects"
