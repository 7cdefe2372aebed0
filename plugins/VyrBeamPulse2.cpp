#include "VyrBeamPulse2.h"

VYR_PLUGIN(vyr::plugins::kBeamPulse2, vyr::BeamPulse2)
