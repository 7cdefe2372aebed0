#include "trail_decay1.h"

#include <cstring>

#include "blend.h"

namespace vyr {

TrailDecay1::TrailDecay1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PlugObj(descriptor, videoInfo), fPrevFrame(newFrameBuffer()), fTrailFrame(newFrameBuffer()) {}

TrailParams TrailDecay1::trailParams() const {
    // Bytes B, G, R, A share threshold, fade and mix; front and back are per byte.
    constexpr Param kFront[4] = {kFrontBlue, kFrontGreen, kFrontRed, kFrontAlpha};
    constexpr Param kBack[4] = {kBackBlue, kBackGreen, kBackRed, kBackAlpha};
    const int32_t threshold = scaled(kDetectRange, 32);
    const int32_t fade = scaled(kLifeFade, 64);
    const int32_t mixInv = inputMixInvOf(scaled(kInputMix, 255));
    TrailParams p;
    for (int b = 0; b < 4; ++b)
        p.byte[b] = makeTrailChannel(threshold, fade, mixInv, scaled(kFront[b], 255), scaled(kBack[b], 255));
    return p;
}

uint32_t TrailDecay1::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();
    trailPixelLoop(TrailKey::Grey, ch, alphaModeOf(scaled(kAlphaMode, 2)), input, fPrevFrame.get(), fTrailFrame.get(),
                   pixelCount(), trailParams());
    std::memcpy(fPrevFrame.get(), input, pixelCount() * size_t(ch));
    blendByAmount(outputData(), input, fTrailFrame.get(), width(), height(), ch, scaled(kAmount, 255), true, compPlus);
    return FF_SUCCESS;
}

}  // namespace vyr
