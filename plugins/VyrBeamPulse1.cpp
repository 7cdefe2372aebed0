#include <iterator>

#include "beam_pulse1.h"
#include "plugin.h"

namespace {

using vyr::BeamPulse1;

constexpr vyr::ParamConst kParams[] = {
    {0.5f, "Range Min"},   {1.0f, "Range Max"},   {0.25f, "Fade"},
    {1.0f, "Length"},      {0.75f, "Alpha Mode"}, {1.0f, "FX Amount"},
};
static_assert(std::size(kParams) == BeamPulse1::kParamCount);

constexpr vyr::PlugDescriptor kDescriptor{
    "zq1d", "VyrBeamPulse1", 898, "Repeats/pulsates the brightest areas of the input",
    VYR_ABOUT("VyrBeamPulse1", "898"), std::size(kParams), kParams, vyr::FF_TYPE_STANDARD, true,
};

}  // namespace

VYR_PLUGIN(kDescriptor, BeamPulse1)
