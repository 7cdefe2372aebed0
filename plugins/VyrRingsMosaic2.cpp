/*
 * Registers vyr::RingsMosaic2 as plug-in "zq2g" through VYR_PLUGIN.
 */
#include "rings_mosaic2.h"
#include "plugin.h"

VYR_PLUGIN(vyr::RingsMosaic2, "zq2g", "VyrRingsMosaic2", 878, "Kaleidoscopelike tiles in circles - variation 2");
