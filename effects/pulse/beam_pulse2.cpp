#include "beam_pulse2.h"

#include "blend.h"
#include "parallel.h"

namespace vyr {

BeamPulse2::BeamPulse2(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : PlugObj(descriptor, videoInfo),
      fHeldFrame(newFrameBuffer()),
      fPulseFrame(newFrameBuffer()),
      fPhaseB(pixelCount()),
      fPhaseG(pixelCount()),
      fPhaseR(pixelCount()),
      fPhaseA(pixelCount()),
      fPulseTable(makePulseTable()) {}

template <int Ch, AlphaMode Mode>
void BeamPulse2::pulsePixelLoop(const uint8_t* input, const Bands& bands) {
    // Byte 3 pulses only as a channel; otherwise it is fixed.
    constexpr int kPulsed = Ch == 4 && Mode == AlphaMode::AsChannel ? 4 : 3;
    int32_t* const phase[4] = {fPhaseB.get(), fPhaseG.get(), fPhaseR.get(), fPhaseA.get()};
    const int32_t* table = fPulseTable.get();
    uint8_t* held = fHeldFrame.get();
    uint8_t* effect = fPulseFrame.get();
    staticParallelFor(int64_t(pixelCount()), [&](int64_t i) {
        const uint8_t* in = input + i * Ch;
        uint8_t* c = held + i * Ch;
        uint8_t* e = effect + i * Ch;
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

    blendByAmount(outputData(), input, fPulseFrame.get(), width(), height(), ch, scaled(kAmount, 255), true,
                  compPlus);
    return FF_SUCCESS;
}

}  // namespace vyr
