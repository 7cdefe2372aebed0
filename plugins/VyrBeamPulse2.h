// VyrBeamPulse2's identity and parameters, in slot order.
#pragma once

#include <iterator>

#include "beam_pulse2.h"
#include "plugin.h"

namespace vyr::plugins {

// Four parameters per channel, in R, G, B, A order: slot 4 * group + channel, so "Fade B" is 4 * 2
// + 2 = slot 10; Alpha Mode and FX Amount take slots 16 and 17.
inline constexpr ParamConst kBeamPulse2Params[] = {
    {0.5f, "Range Min R"},  {0.5f, "Range Min G"},  {0.5f, "Range Min B"},  {0.5f, "Range Min A"},
    {1.0f, "Range Max R"},  {1.0f, "Range Max G"},  {1.0f, "Range Max B"},  {1.0f, "Range Max A"},
    {0.25f, "Fade R"},      {0.25f, "Fade G"},      {0.25f, "Fade B"},      {0.25f, "Fade A"},
    {1.0f, "Length R"},     {1.0f, "Length G"},     {1.0f, "Length B"},     {1.0f, "Length A"},
    {0.75f, "Alpha Mode"},  {1.0f, "FX Amount"},
};
// A slot added to or dropped from the table without changing BeamPulse2::kParamCount stops the
// build.
static_assert(std::size(kBeamPulse2Params) == BeamPulse2::kParamCount);

// Its code, name, number and description match the VYR_PLUGIN line in VyrBeamPulse2.cpp.
inline constexpr PlugDescriptor kBeamPulse2{
    "zq9e", "VyrBeamPulse2", 894, "Repeats/pulsates the brightest areas of the input",
    VYR_ABOUT("VyrBeamPulse2", "894"), std::size(kBeamPulse2Params), kBeamPulse2Params, FF_TYPE_STANDARD, true,
};

}  // namespace vyr::plugins
