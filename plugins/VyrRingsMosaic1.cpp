/*
 * Registers vyr::RingsMosaic1 as plug-in "zq2f" through VYR_PLUGIN.
 */
#include "rings_mosaic1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::RingsMosaic1, "zq2f", "VyrRingsMosaic1", 907, "Kaleidoscopelike tiles in circles - variation 1");
