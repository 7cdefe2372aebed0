#include <iterator>

#include "plugin.h"
#include "trail_decay1.h"

namespace {

using vyr::TrailDecay1;

constexpr vyr::ParamConst kParams[] = {
    {0.5f, "Detect Range"},   {0.05f, "Life Fade"},     {0.5f, "Input Mix"},
    {1.0f, "Front Col Red"},  {1.0f, "Front Col Green"}, {1.0f, "Front Col Blue"},
    {0.0f, "Back Col Red"},   {0.0f, "Back Col Green"}, {0.0f, "Back Col Blue"},
    {1.0f, "Front Col Alpha"}, {0.0f, "Back Col Alpha"}, {0.75f, "Alpha Mode"},
    {1.0f, "FX Amount"},
};
static_assert(std::size(kParams) == TrailDecay1::kParamCount);

constexpr vyr::PlugDescriptor kDescriptor{
    "zq22", "VyrTrailDecay1", 886, "Remembers changes in input pixeldata and fades them out with a delay/trail",
    VYR_ABOUT("VyrTrailDecay1", "886"), std::size(kParams), kParams, vyr::FF_TYPE_STANDARD, true,
};

}  // namespace

VYR_PLUGIN(kDescriptor, TrailDecay1)
