/*
 * Renders one frame of the luma-keyed pulse: the input becomes a luma plane, the pulse rule runs
 * over every pixel with one counter each, and the pulse image is mixed with the input by "FX
 * Amount".
 */
#include "beam_pulse1.h"

#include "gray.h"

namespace vyr {

BeamPulse1::BeamPulse1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PulseEffect(descriptor, videoInfo), fLumaPlane(pixelCount()), fPhase(pixelCount()) {}

uint32_t BeamPulse1::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();
    const PulseBand band{scaled(kRangeMin, 255), scaled(kRangeMax, 255), scaled(kFade, 1024), scaled(kLength, 65536)};
    const AlphaMode mode = alphaModeOf(scaled(kAlphaMode, 2));

    const int w = width(), h = height();
    // Every channel count other than 4 is read as 3-byte pixels; the pixel loop then does nothing
    // for sizes it has no case for.
    if (ch == 4)
        colorToGray4(input, w * 4, fLumaPlane.get(), w, w, h);
    else
        colorToGray3(input, w * 3, fLumaPlane.get(), w, w, h);

    // One luma key decides for every byte of the pixel.
    const PulseWork work{.input = input, .luma = fLumaPlane.get(), .held = fHeldFrame.get(), .effect = fPulseFrame.get(),
                         .phase = {fPhase.get()}, .band = {band}, .table = fPulseTable.get()};
    pulsePixelLoop(PulseKey::Luma, ch, mode, work, pixelCount());

    // Only "Alpha Mode" from input makes the output opaque.
    mixOutput(input, ch, scaled(kAmount, 255), mode != AlphaMode::FromInput);
    return FF_SUCCESS;
}

}  // namespace vyr
