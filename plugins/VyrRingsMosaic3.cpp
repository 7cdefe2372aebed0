/*
 * Registers vyr::RingsMosaic3 as plug-in "zq2h" through VYR_PLUGIN.
 */
#include "rings_mosaic3.h"
#include "plugin.h"

VYR_PLUGIN(vyr::RingsMosaic3, "zq2h", "VyrRingsMosaic3", 882, "Kaleidoscopelike tiles in circles - variation 3");
