#include "trail_decay2.h"

#include <cstring>

#include "blend.h"

namespace vyr {

TrailDecay2::TrailDecay2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PlugObj(descriptor, videoInfo), fPrevFrame(newFrameBuffer()), fTrailFrame(newFrameBuffer()) {}

TrailParams TrailDecay2::trailParams() const {
    // Byte b (B, G, R, A) reads the parameter at this offset within each family.
    constexpr int kFamilyOffset[4] = {2, 1, 0, 3};
    TrailParams p;
    for (int b = 0; b < 4; ++b) {
        const int o = kFamilyOffset[b];
        p.byte[b] = makeTrailChannel(scaled(kRangeRed + o, 32), scaled(kLifeFadeRed + o, 64),
                                     inputMixInvOf(scaled(kInpMixRed + o, 255)), scaled(kFrontRed + o, 255),
                                     scaled(kBackRed + o, 255));
    }
    return p;
}

uint32_t TrailDecay2::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();
    trailPixelLoop(TrailKey::Byte, ch, alphaModeOf(scaled(kAlphaMode, 2)), input, fPrevFrame.get(), fTrailFrame.get(),
                   pixelCount(), trailParams());
    std::memcpy(fPrevFrame.get(), input, pixelCount() * size_t(ch));
    blendByAmount(outputData(), input, fTrailFrame.get(), width(), height(), ch, scaled(kAmount, 255), true, compPlus);
    return FF_SUCCESS;
}

}  // namespace vyr
