/*
 * Registers vyr::CellStall1 as plug-in "zw1d", passing vyr::FF_FAIL as well.
 */
#include "cell_stall1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::CellStall1, "zw1d", "VyrCellStall1", 912,
           "Input is tiled with delay from center to edges (NB: needs buffer)", vyr::FF_FAIL);
