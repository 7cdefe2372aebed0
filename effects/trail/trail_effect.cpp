#include "trail_effect.h"

#include "blend.h"
#include "parallel.h"

namespace vyr {

TrailEffect::TrailEffect(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo, TrailKey key,
                         int alphaModeParam, int amountParam)
    : PlugObj(descriptor, videoInfo),
      key_(key),
      alphaModeParam_(alphaModeParam),
      amountParam_(amountParam),
      fPrevFrame(newFrameBuffer()),
      fTrailFrame(newFrameBuffer()) {}

uint32_t TrailEffect::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();
    trailPixelLoop(key_, ch, alphaModeOf(scaled(alphaModeParam_, 2)), input, fPrevFrame.get(), fTrailFrame.get(),
                   pixelCount(), trailParams());
    // Every pixel compared against the previous frame before it is replaced.
    parallelCopy(fPrevFrame.get(), input, pixelCount() * size_t(ch));
    blendByAmount(outputData(), input, fTrailFrame.get(), width(), height(), ch, scaled(amountParam_, 255), true,
                  compPlus);
    return FF_SUCCESS;
}

}  // namespace vyr
