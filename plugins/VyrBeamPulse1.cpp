/*
 * Registers vyr::BeamPulse1 as plug-in "zq1d" through VYR_PLUGIN.
 */
#include "beam_pulse1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::BeamPulse1, "zq1d", "VyrBeamPulse1", 898, "Repeats/pulsates the brightest areas of the input");
