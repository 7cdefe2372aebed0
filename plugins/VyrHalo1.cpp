/*
 * Registers vyr::Halo1 as plug-in "zq29" through VYR_PLUGIN.
 */
#include "halo1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::Halo1, "zq29", "VyrHalo1", 892, "Make space within a color-range show a glowing aura around it");
