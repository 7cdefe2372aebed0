/*
 * Registers vyr::MirrorTints1 as plug-in "zq1b" through VYR_PLUGIN.
 */
#include "mirror_tints1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::MirrorTints1, "zq1b", "VyrMirrorTints1", 882,
           "input used as reflectionmap on itself, colors R G B separatable. TIP: preblur input");
