#include "VyrTrailDecay2.h"

VYR_PLUGIN(vyr::plugins::kTrailDecay2, vyr::TrailDecay2)
