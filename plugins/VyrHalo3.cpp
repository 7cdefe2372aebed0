/*
 * Registers vyr::Halo3 as plug-in "zq2i" through VYR_PLUGIN.
 */
#include "halo3.h"
#include "plugin.h"

VYR_PLUGIN(vyr::Halo3, "zq2i", "VyrHalo3", 890,
           "Make space within a color-range show a glowing aura around it, variation 3");
