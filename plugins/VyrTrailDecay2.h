// VyrTrailDecay2's identity and parameters, in slot order.
#pragma once

#include <iterator>

#include "trail_decay2.h"
#include "plugin.h"

namespace vyr::plugins {

// Five groups of four channel slots in red, green, blue, alpha order: Range, Life Fade, Inp Mix,
// Front, Back, so "Front Blue" is 4 * 3 + 2 = slot 14; Alpha Mode and FX Amount follow at slots 20
// and 21.
inline constexpr ParamConst kTrailDecay2Params[] = {
    {0.7f, "Range Red"},        {0.5f, "Range Green"},      {0.4f, "Range Blue"},      {0.4f, "Range Alpha"},
    {0.06f, "Life Fade Red"},   {0.03f, "Life Fade Green"}, {0.02f, "Life Fade Blue"}, {0.06f, "Life Fade Alpha"},
    {0.5f, "Inp Mix Red"},      {0.5f, "Inp Mix Green"},    {0.5f, "Inp Mix Blue"},    {0.5f, "Inp Mix Alpha"},
    {0.3f, "Front Red"},        {0.3f, "Front Green"},      {0.3f, "Front Blue"},      {1.0f, "Front Alpha"},
    {0.3f, "Back Red"},         {0.3f, "Back Green"},       {0.3f, "Back Blue"},       {1.0f, "Back Alpha"},
    {0.75f, "Alpha Mode"},      {1.0f, "FX Amount"},
};
// The table's 22 entries must equal TrailDecay2::kParamCount or the build stops.
static_assert(std::size(kTrailDecay2Params) == TrailDecay2::kParamCount);

// Matches the code, name, number and description in VyrTrailDecay2.cpp's VYR_PLUGIN call.
inline constexpr PlugDescriptor kTrailDecay2{
    "zq23", "VyrTrailDecay2", 884,
    "Remembers changes in input pixeldata and fades them out with a delay/trail - variation 2",
    VYR_ABOUT("VyrTrailDecay2", "884"), std::size(kTrailDecay2Params), kTrailDecay2Params, FF_TYPE_STANDARD, true,
};

}  // namespace vyr::plugins
