// VyrBeamPulse1's identity and parameters, in slot order.
#pragma once

#include <iterator>

#include "beam_pulse1.h"
#include "plugin.h"

namespace vyr::plugins {

// Default value and name of each parameter, indexed by slot: Range Min is slot 0 and FX Amount
// slot 5.
inline constexpr ParamConst kBeamPulse1Params[] = {
    {0.5f, "Range Min"},   {1.0f, "Range Max"},   {0.25f, "Fade"},
    {1.0f, "Length"},      {0.75f, "Alpha Mode"}, {1.0f, "FX Amount"},
};
// The build stops if this table and BeamPulse1::kParamCount differ in length.
static_assert(std::size(kBeamPulse1Params) == BeamPulse1::kParamCount);

// Repeats the code, name, number and description that VyrBeamPulse1.cpp passes to VYR_PLUGIN.
inline constexpr PlugDescriptor kBeamPulse1{
    "zq1d", "VyrBeamPulse1", 898, "Repeats/pulsates the brightest areas of the input",
    VYR_ABOUT("VyrBeamPulse1", "898"), std::size(kBeamPulse1Params), kBeamPulse1Params, FF_TYPE_STANDARD, true,
};

}  // namespace vyr::plugins
