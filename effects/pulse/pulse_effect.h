// What both pulse effects keep and do: the held colours, the effect image and
// the pulse table; the mix into the output.
#pragma once

#include "blend.h"
#include "plug_obj.h"
#include "pulse.h"

namespace vyr {

class PulseEffect : public PlugObj {
public:
    // Effect state, read by tests.
    const FrameBuffer& heldFrame() const { return fHeldFrame; }
    const FrameBuffer& pulseFrame() const { return fPulseFrame; }

protected:
    PulseEffect(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
        : PlugObj(descriptor, videoInfo),
          fHeldFrame(newFrameBuffer()),
          fPulseFrame(newFrameBuffer()),
          fPulseTable(makePulseTable()) {}

    // The mix writes every output byte.
    bool rendersWholeOutput() const override { return true; }

    // The input mixed with the effect image by amount into output image 0.
    void mixOutput(const uint8_t* input, int ch, int32_t amount, bool keepAlpha) {
        blendByAmount(outputData(), input, fPulseFrame.get(), width(), height(), ch, amount, keepAlpha, compPlus);
    }

    FrameBuffer fHeldFrame;
    FrameBuffer fPulseFrame;
    const ZeroedArray<int32_t> fPulseTable;
};

}  // namespace vyr
