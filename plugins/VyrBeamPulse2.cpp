/*
 * Registers vyr::BeamPulse2 as plug-in "zq9e" through VYR_PLUGIN.
 */
#include "beam_pulse2.h"
#include "plugin.h"

VYR_PLUGIN(vyr::BeamPulse2, "zq9e", "VyrBeamPulse2", 894, "Repeats/pulsates the brightest areas of the input");
