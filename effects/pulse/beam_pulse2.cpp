#include "beam_pulse2.h"

namespace vyr {

BeamPulse2::BeamPulse2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PulseEffect(descriptor, videoInfo),
      fPhaseB(pixelCount()),
      fPhaseG(pixelCount()),
      fPhaseR(pixelCount()),
      fPhaseA(pixelCount()) {}

template <int Ch, AlphaMode Mode>
void BeamPulse2::pulsePixelLoop(const uint8_t* input, const Bands& bands) {
    // Byte 3 pulses only as a channel; otherwise it is fixed.
    constexpr int kPulsed = Ch == 4 && Mode == AlphaMode::AsChannel ? 4 : 3;
    int32_t* const phase[4] = {fPhaseB.get(), fPhaseG.get(), fPhaseR.get(), fPhaseA.get()};
    const int32_t* table = fPulseTable.get();
    forEachPixel<Ch>(input, [=](int64_t i, const uint8_t* in, uint8_t* c, uint8_t* e) {
        // Every byte is its own key, with its own band and counter.
        for (int b = 0; b < kPulsed; ++b) e[b] = pulseByte(pulseStep(in[b], phase[b][i], bands[b], table), in[b], c[b]);
        if constexpr (Ch == 4 && Mode != AlphaMode::AsChannel) fixedAlpha<Mode>(in, c, e);
    });
}

uint32_t BeamPulse2::processFrameMulti(FrameData* pFrameData) {
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    const int ch = inputChannels();
    const uint8_t* input = inputData();

    // Byte b's group: its colour's column of each parameter kind.
    constexpr int kColumnOfByte[4] = {2, 1, 0, 3};  // B, G, R, A
    Bands bands;
    for (int b = 0; b < 4; ++b) {
        const int k = kColumnOfByte[b];
        bands[b] = {scaled(kRangeMinR + k, 255), scaled(kRangeMaxR + k, 255), scaled(kFadeR + k, 255),
                    scaled(kLengthR + k, 255)};
    }
    const AlphaMode mode = alphaModeOf(scaled(kAlphaMode, 2));

    forPixelCase(ch, mode, [&]<int Ch, AlphaMode Mode>() { pulsePixelLoop<Ch, Mode>(input, bands); });

    mixOutput(input, ch, scaled(kAmount, 255), true);
    return FF_SUCCESS;
}

}  // namespace vyr
