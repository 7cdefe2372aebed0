#include "VyrBeamPulse1.h"

VYR_PLUGIN(vyr::plugins::kBeamPulse1, vyr::BeamPulse1)
