// The frame's own tests look inside an instance: its frame set, its records
// and its copy of the format.
#pragma once

#include "plug_obj.h"

namespace vyr {

struct PlugObjInspector {
    static bool& multiReady(PlugObj& o) { return o.fMultiReady; }
    static FrameData*& multi(PlugObj& o) { return o.fMulti; }
    static FrameImage& ownRecord(PlugObj& o, int i) { return o.fRecords[i]; }
    static const VideoInfoStruct& videoInfo(const PlugObj& o) { return o.fVideoInfo; }
};

}  // namespace vyr
