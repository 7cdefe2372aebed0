/*
 * Routes each FreeFrame function code that a host passes in to the plug-in's fixed records or to
 * one instance. Plugin builds the info and extended-info records once from a PlugDescriptor and
 * hands out their addresses. dispatch answers descriptor-level codes with no instance, creates a
 * PlugObj on FF_INSTANTIATE, and sends every later instance code to the PlugObj the host passes
 * back. Every answer is an FFMixed made by the answer overloads, and exceptions thrown inside
 * dispatch end as FF_FAIL.
 */
#include <array>
#include <cstdio>
#include <cstring>
#include <new>

#include "plug_obj.h"
#include "plugin.h"

namespace vyr {
namespace {

// Capability indices as FreeFrame 1.0 names them; the others it leaves undefined.
enum CapIndex : uint32_t {
    FF_CAP_16BITVIDEO = 0,
    FF_CAP_24BITVIDEO = 1,
    FF_CAP_32BITVIDEO = 2,
    FF_CAP_PROCESSFRAMECOPY = 3,
    FF_CAP_MINIMUMINPUTFRAMES = 10,
    FF_CAP_MAXIMUMINPUTFRAMES = 11,
    FF_CAP_COPYORINPLACE = 15,
    kCapCount = 22,
};
constexpr uint32_t FF_CAP_PREFER_BOTH = 3;

// Built at compile time; any index that no line sets keeps the zero from value-initialisation.
constexpr auto kCaps = [] {
    std::array<uint32_t, kCapCount> caps{};
    caps[FF_CAP_16BITVIDEO] = FF_UNSUPPORTED;
    caps[FF_CAP_24BITVIDEO] = FF_SUPPORTED;
    caps[FF_CAP_32BITVIDEO] = FF_SUPPORTED;
    caps[FF_CAP_PROCESSFRAMECOPY] = FF_SUPPORTED;
    caps[4] = 1;
    caps[FF_CAP_MINIMUMINPUTFRAMES] = 1;
    caps[FF_CAP_MAXIMUMINPUTFRAMES] = 1;
    caps[FF_CAP_COPYORINPLACE] = FF_CAP_PREFER_BOTH;
    caps[16] = 1;
    caps[17] = 2;
    for (uint32_t i = 18; i < kCapCount; ++i) caps[i] = 65535;
    return caps;
}();

// PointerValue is zeroed first so that, on a 64-bit host, the upper half of the returned register
// reads as zero, not as leftover bits, when only the 32-bit member is set.
FFMixed answer(uint32_t u) {
    FFMixed m{};
    m.PointerValue = nullptr;
    m.UIntValue = u;
    return m;
}

FFMixed answer(float f) {
    FFMixed m{};
    m.PointerValue = nullptr;
    m.FloatValue = f;
    return m;
}

// A null pointer answers FF_FAIL rather than a zero value, so a missing name or record reads as
// failure.
FFMixed answer(const void* p) {
    if (!p) return answer(FF_FAIL);
    FFMixed m{};
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// Copies a text into a fixed field, NUL-padding the rest (no terminator
// when the text fills the field).
template <size_t N>
void copyPadded(char (&field)[N], const char* text) {
    // For the 4-byte ID field, a text of ABCDEF keeps ABCD and drops the rest.
    std::memset(field, 0, N);
    for (size_t i = 0; i < N && text[i]; ++i) field[i] = text[i];
}


}  // namespace

// about is a member buffer and extendedInfo.About points into it, so the pointer is valid only
// while this Plugin lives; snprintf cuts a long name to fit the buffer.
Plugin::Plugin(const PlugDescriptor& d) : descriptor(d) {
    std::snprintf(about, sizeof about, "%s - Version 3.%u - Vyr live video effects", d.plugName,
                  unsigned(d.plugMinorVersion));
    info.APIMajorVersion = 1;
    info.APIMinorVersion = 0;
    copyPadded(info.PluginUniqueID, d.plugUniqueID);
    copyPadded(info.PluginName, d.plugName);
    info.PluginType = FF_EFFECT;
    extendedInfo.PluginMajorVersion = 3;
    extendedInfo.PluginMinorVersion = d.plugMinorVersion;
    extendedInfo.Description = d.plugDescription;
    extendedInfo.About = about;
    extendedInfo.FreeFrameExtendedDataSize = 0;
    extendedInfo.FreeFrameExtendedDataBlock = nullptr;
}

// An index at or past kCapCount answers 0 rather than reading outside the table.
uint32_t pluginCaps(uint32_t index) { return index < kCaps.size() ? kCaps[index] : 0; }

FFMixed dispatch(Plugin& plugin, uint32_t code, FFMixed value, FFInstanceID instance) noexcept {
    const PlugDescriptor& d = plugin.descriptor;
    // Codes above the descriptor's highest fail early: without a multi entry, FF_PROCESSFRAMEMULTI
    // (16) answers FF_FAIL.
    const uint32_t highest = d.hasMultiEntry ? FF_PROCESSFRAMEMULTI : FF_GETPARAMETERTYPE;
    if (code > highest) return answer(FF_FAIL);
    auto* obj = static_cast<PlugObj*>(instance);
    const uint32_t index = value.UIntValue;  // a 64-bit host leaves garbage in the upper half
    try {
        switch (code) {
            case FF_GETINFO: return answer(&plugin.info);
            case FF_INITIALISE:
            case FF_DEINITIALISE: return answer(FF_SUCCESS);
            case FF_GETNUMPARAMETERS: return answer(d.paramCount);
            case FF_GETPARAMETERNAME:
                // A name index at or past paramCount fails; for example, with 3 parameters, index
                // 3 answers FF_FAIL.
                return index < d.paramCount ? answer(d.paramTable[index].name) : answer(FF_FAIL);
            case FF_GETPARAMETERDEFAULT:
                return index < d.paramCount ? answer(d.paramTable[index].defaultValue) : answer(FF_FAIL);
            case FF_GETPLUGINCAPS: return answer(pluginCaps(index));
            case FF_GETEXTENDEDINFO: return answer(&plugin.extendedInfo);
            case FF_GETPARAMETERTYPE: return answer(d.paramTypeAnswer);
            // Needs no instance; the new PlugObj's address becomes the instance id the host passes
            // back on every later call.
            case FF_INSTANTIATE: {
                const auto* videoInfo = static_cast<const VideoInfoStruct*>(value.PointerValue);
                if (!videoInfo || !isAcceptedFormat(*videoInfo)) return answer(FF_FAIL);
                return answer(static_cast<void*>(new PlugObj(d, *videoInfo)));
            }
            default: break;
        }
        // Every code past this point works on an instance, so a null id fails before any
        // dereference.
        if (!obj) return answer(FF_FAIL);
        switch (code) {
            case FF_PROCESSFRAME: return answer(obj->processFrame(value.PointerValue));
            case FF_GETPARAMETERDISPLAY: return answer(obj->getParameterDisplay(index));
            case FF_SETPARAMETER: {
                const auto* p = static_cast<const SetParameterStruct*>(value.PointerValue);
                if (!p || !obj->setParameter(p->ParameterNumber, p->NewParameterValue.FloatValue))
                    return answer(FF_FAIL);
                return answer(FF_SUCCESS);
            }
            case FF_GETPARAMETER:
                return index < obj->paramCount() ? answer(obj->getParameter(index)) : answer(FF_FAIL);
            // After this the host's id no longer points to a live object, so a later call with it
            // is not allowed.
            case FF_DEINSTANTIATE: delete obj; return answer(FF_SUCCESS);
            case FF_PROCESSFRAMECOPY:
                return answer(obj->processFrameCopy(static_cast<const ProcessFrameCopyStruct*>(value.PointerValue)));
            case FF_PROCESSFRAMEMULTI:
                return answer(obj->processFrameMulti(static_cast<FrameData*>(value.PointerValue)));
            default: return answer(FF_FAIL);
        }
    } catch (const std::bad_alloc&) {
        // The memory for an instance or a frame could not be had.
        return answer(FF_FAIL);
    } catch (...) {
        // dispatch is noexcept, so an exception that left it would call std::terminate and end the
        // host process.
        return answer(FF_FAIL);
    }
}

}  // namespace vyr
