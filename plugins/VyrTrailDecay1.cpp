/*
 * Registers vyr::TrailDecay1 as plug-in "zq22" through VYR_PLUGIN.
 */
#include "plugin.h"
#include "trail_decay1.h"

VYR_PLUGIN(vyr::TrailDecay1, "zq22", "VyrTrailDecay1", 886,
           "Remembers changes in input pixeldata and fades them out with a delay/trail");
