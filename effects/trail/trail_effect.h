// What both trail effects do with a frame: the trail rules over every pixel,
// keyed as the effect says, the input kept as the previous frame, and the
// trail mixed into the output by "FX Amount".
#pragma once

#include "plug_obj.h"
#include "trail.h"

namespace vyr {

class TrailEffect : public PlugObj {
public:
    uint32_t processFrameMulti(FrameData* pFrameData) final;
    // The mix writes every output byte.
    bool rendersWholeOutput() const final { return true; }

    // Effect state, read by tests.
    const FrameBuffer& prevFrame() const { return fPrevFrame; }
    const FrameBuffer& trailFrame() const { return fTrailFrame; }

protected:
    TrailEffect(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo, TrailKey key, int alphaModeParam,
                int amountParam);

    // The integers of bytes 0 to 3 for this frame's parameters.
    virtual TrailParams trailParams() const = 0;

private:
    const TrailKey key_;
    const int alphaModeParam_;
    const int amountParam_;
    FrameBuffer fPrevFrame;
    FrameBuffer fTrailFrame;
};

}  // namespace vyr
