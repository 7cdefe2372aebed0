/*
 * Registers vyr::MirrorWait1 as plug-in "zq1c" through VYR_PLUGIN.
 */
#include "mirror_wait1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::MirrorWait1, "zq1c", "VyrMirrorWait1", 934,
           "input used as reflectionmap on itself, with delay buffer. TIP: preblur input");
