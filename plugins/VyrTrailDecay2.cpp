/*
 * Registers vyr::TrailDecay2 as plug-in "zq23" through VYR_PLUGIN.
 */
#include "plugin.h"
#include "trail_decay2.h"

VYR_PLUGIN(vyr::TrailDecay2, "zq23", "VyrTrailDecay2", 884,
           "Remembers changes in input pixeldata and fades them out with a delay/trail - variation 2");
