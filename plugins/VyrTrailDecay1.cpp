#include "VyrTrailDecay1.h"

VYR_PLUGIN(vyr::plugins::kTrailDecay1, vyr::TrailDecay1)
