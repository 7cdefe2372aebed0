// One instance of a built plug-in, driven through plugMain and released when
// it goes: parameters by index, frames through processFrame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin_host.h"

namespace vyr::test {

class HostedInstance {
public:
    HostedInstance(const LoadedPlugin& plugin, uint32_t width, uint32_t height, uint32_t depth)
        : fPlugin(plugin), fInstance(plugin.instantiate(width, height, depth)) {}
    ~HostedInstance() {
        if (fInstance) {
            EXPECT_EQ(fPlugin.deInstantiate(fInstance), FF_SUCCESS);
        }
    }
    HostedInstance(const HostedInstance&) = delete;
    HostedInstance& operator=(const HostedInstance&) = delete;

    bool ok() const { return fInstance != nullptr; }
    FFInstanceID id() const { return fInstance; }

    HostedInstance& set(uint32_t index, float value) {
        EXPECT_EQ(fPlugin.setParameter(fInstance, index, value), FF_SUCCESS);
        return *this;
    }
    // Renders a frame in place and answers the output.
    std::vector<uint8_t> run(std::vector<uint8_t> frame) const {
        EXPECT_EQ(fPlugin.processFrame(fInstance, frame), FF_SUCCESS);
        return frame;
    }

private:
    const LoadedPlugin& fPlugin;
    FFInstanceID fInstance;
};

}  // namespace vyr::test
