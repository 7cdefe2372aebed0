// VyrTrailDecay1's identity and parameters, in slot order.
#pragma once

#include <iterator>

#include "trail_decay1.h"
#include "plugin.h"

namespace vyr::plugins {

// Thirteen slots: the front colour's red, green and blue sit at slots 3 to 5 and the back colour's
// at 6 to 8, but the two alphas come after them at slots 9 and 10, ahead of Alpha Mode and FX
// Amount.
inline constexpr ParamConst kTrailDecay1Params[] = {
    {0.5f, "Detect Range"},   {0.05f, "Life Fade"},     {0.5f, "Input Mix"},
    {1.0f, "Front Col Red"},  {1.0f, "Front Col Green"}, {1.0f, "Front Col Blue"},
    {0.0f, "Back Col Red"},   {0.0f, "Back Col Green"}, {0.0f, "Back Col Blue"},
    {1.0f, "Front Col Alpha"}, {0.0f, "Back Col Alpha"}, {0.75f, "Alpha Mode"},
    {1.0f, "FX Amount"},
};
// The build stops if the table's thirteen entries stop matching TrailDecay1::kParamCount.
static_assert(std::size(kTrailDecay1Params) == TrailDecay1::kParamCount);

// Same code, name, number and description as the VYR_PLUGIN line in VyrTrailDecay1.cpp.
inline constexpr PlugDescriptor kTrailDecay1{
    "zq22", "VyrTrailDecay1", 886, "Remembers changes in input pixeldata and fades them out with a delay/trail",
    VYR_ABOUT("VyrTrailDecay1", "886"), std::size(kTrailDecay1Params), kTrailDecay1Params, FF_TYPE_STANDARD, true,
};

}  // namespace vyr::plugins
