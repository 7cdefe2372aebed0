#include "beam_pulse1.h"

#include "gray.h"

namespace vyr {

BeamPulse1::BeamPulse1(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PulseEffect(descriptor, videoInfo), fLumaPlane(pixelCount()), fPhase(pixelCount()) {}

template <int Ch, AlphaMode Mode>
void BeamPulse1::pulsePixelLoop(const uint8_t* input, const PulseBand& band) {
    const uint8_t* luma = fLumaPlane.get();
    const int32_t* table = fPulseTable.get();
    int32_t* phase = fPhase.get();
    forEachPixel<Ch>(input, [=](int64_t i, const uint8_t* in, uint8_t* c, uint8_t* e) {
        // One luma key decides for every byte of the pixel.
        const int32_t w = pulseStep(luma[i], phase[i], band, table);
        for (int b = 0; b < 3; ++b) e[b] = pulseByte(w, in[b], c[b]);
        if constexpr (Ch == 4) {
            if constexpr (Mode == AlphaMode::AsChannel)
                e[3] = pulseByte(w, in[3], c[3]);
            else
                fixedAlpha<Mode>(in, c, e);
        }
    });
}

uint32_t BeamPulse1::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();
    const PulseBand band{scaled(kRangeMin, 255), scaled(kRangeMax, 255), scaled(kFade, 1024), scaled(kLength, 65536)};
    const AlphaMode mode = alphaModeOf(scaled(kAlphaMode, 2));

    const int w = width(), h = height();
    if (ch == 4)
        colorToGray4(input, w * 4, fLumaPlane.get(), w, w, h);
    else
        colorToGray3(input, w * 3, fLumaPlane.get(), w, w, h);

    forPixelCase(ch, mode, [&]<int Ch, AlphaMode Mode>() { pulsePixelLoop<Ch, Mode>(input, band); });

    // Only "Alpha Mode" from input makes the output opaque.
    mixOutput(input, ch, scaled(kAmount, 255), mode != AlphaMode::FromInput);
    return FF_SUCCESS;
}

}  // namespace vyr
