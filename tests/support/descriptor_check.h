// The descriptor a built plug-in answers through plugMain, checked against
// the values it must have.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugin_host.h"

namespace vyr::test {

struct ParamRow {
    const char* name;
    float defaultValue;
};

struct ExpectedDescriptor {
    const char* name;
    const char* id;
    uint32_t minor;
    const char* description;
    std::vector<ParamRow> params;
    uint32_t paramType = FF_TYPE_STANDARD;  // what getParameterType answers for every index
};

// A 16-byte name field: the text and NUL padding.
inline std::string field16(const char* text) {
    std::string f(text);
    f.resize(16, '\0');
    return f;
}

// Identity, version, texts, and every parameter's name, default and type.
inline void expectDescriptor(const LoadedPlugin& plugin, const ExpectedDescriptor& e) {
    const auto* info = static_cast<const PlugInfoStruct*>(plugin.call(FF_GETINFO, mixedU(0)).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), e.id);
    EXPECT_EQ(std::string(info->PluginName, 16), field16(e.name));

    const auto* ext =
        static_cast<const PlugExtendedInfoStruct*>(plugin.call(FF_GETEXTENDEDINFO, mixedU(0)).PointerValue);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->PluginMajorVersion, 3u);
    EXPECT_EQ(ext->PluginMinorVersion, e.minor);
    EXPECT_STREQ(ext->Description, e.description);
    const std::string aboutStart = std::string(e.name) + " - Version 3." + std::to_string(e.minor) + " - ";
    EXPECT_EQ(std::string(ext->About).rfind(aboutStart, 0), 0u) << ext->About;

    ASSERT_EQ(plugin.callU(FF_GETNUMPARAMETERS, 0), e.params.size());
    for (uint32_t i = 0; i < e.params.size(); ++i) {
        SCOPED_TRACE(i);
        const auto* name = static_cast<const char*>(plugin.call(FF_GETPARAMETERNAME, mixedU(i)).PointerValue);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(std::string(name, 16), field16(e.params[i].name));
        EXPECT_EQ(plugin.call(FF_GETPARAMETERDEFAULT, mixedU(i)).FloatValue, e.params[i].defaultValue);
        EXPECT_EQ(plugin.callU(FF_GETPARAMETERTYPE, i), e.paramType);
    }
    EXPECT_EQ(plugin.callU(FF_GETPARAMETERTYPE, uint32_t(e.params.size()) + 7), e.paramType);
}

}  // namespace vyr::test
