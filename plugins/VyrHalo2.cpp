/*
 * Registers vyr::Halo2 as plug-in "zq2a" through VYR_PLUGIN.
 */
#include "halo2.h"
#include "plugin.h"

VYR_PLUGIN(vyr::Halo2, "zq2a", "VyrHalo2", 919,
           "Make space within a color-range show a glowing aura around it, variation 2");
