#include "beam_pulse2.h"

namespace vyr {

BeamPulse2::BeamPulse2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PulseEffect(descriptor, videoInfo),
      fPhaseB(pixelCount()),
      fPhaseG(pixelCount()),
      fPhaseR(pixelCount()),
      fPhaseA(pixelCount()) {}

uint32_t BeamPulse2::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();

    // Every byte is its own key, with its own band and counter.
    PulseWork work{.input = input, .luma = nullptr, .held = fHeldFrame.get(), .effect = fPulseFrame.get(),
                   .phase = {fPhaseB.get(), fPhaseG.get(), fPhaseR.get(), fPhaseA.get()}, .band = {},
                   .table = fPulseTable.get()};
    // Byte b's group: its colour's column of each parameter kind.
    constexpr int kColumnOfByte[4] = {2, 1, 0, 3};  // B, G, R, A
    for (int b = 0; b < 4; ++b) {
        const int k = kColumnOfByte[b];
        work.band[b] = {scaled(kRangeMinR + k, 255), scaled(kRangeMaxR + k, 255), scaled(kFadeR + k, 255),
                        scaled(kLengthR + k, 255)};
    }
    const AlphaMode mode = alphaModeOf(scaled(kAlphaMode, 2));

    pulsePixelLoop(PulseKey::Byte, ch, mode, work, pixelCount());

    mixOutput(input, ch, scaled(kAmount, 255), true);
    return FF_SUCCESS;
}

}  // namespace vyr
