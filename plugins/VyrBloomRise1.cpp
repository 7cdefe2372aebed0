/*
 * Registers vyr::BloomRise1 as plug-in "zq27" through VYR_PLUGIN.
 */
#include "bloom_rise1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::BloomRise1, "zq27", "VyrBloomRise1", 986,
           "Make lighter pixels (range tunable) grow in (range tunable) area");
