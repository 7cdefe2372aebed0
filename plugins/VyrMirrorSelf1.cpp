/*
 * Registers vyr::MirrorSelf1 as "zq1b"'s sibling "zq1a", flag false.
 */
#include "mirror_self1.h"
#include "plugin.h"

VYR_PLUGIN(vyr::MirrorSelf1, "zq1a", "VyrMirrorSelf1", 887, "input used as reflectionmap on itself. TIP: preblur input",
           vyr::FF_TYPE_STANDARD, false);
