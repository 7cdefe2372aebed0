// What both pulse effects keep and do: the held colours, the effect image and
// the pulse table; a parallel loop over the pixels; the mix into the output.
#pragma once

#include "blend.h"
#include "parallel.h"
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

    // body(i, input pixel, held pixel, effect pixel) for every pixel i, in
    // static blocks. Each thread runs its own copy of the body, so a body that
    // captures by value keeps its pointers in registers despite the byte stores.
    template <int Ch, class Body>
    void forEachPixel(const uint8_t* input, const Body& body) {
        uint8_t* const held = fHeldFrame.get();
        uint8_t* const effect = fPulseFrame.get();
        staticParallelBlocks(int64_t(pixelCount()), [=](int64_t begin, int64_t end) {
            Body local = body;
            for (int64_t i = begin; i < end; ++i) local(i, input + i * Ch, held + i * Ch, effect + i * Ch);
        });
    }

    // The input mixed with the effect image by amount into output image 0.
    void mixOutput(const uint8_t* input, int ch, int32_t amount, bool keepAlpha) {
        blendByAmount(outputData(), input, fPulseFrame.get(), width(), height(), ch, amount, keepAlpha, compPlus);
    }

    FrameBuffer fHeldFrame;
    FrameBuffer fPulseFrame;
    const ZeroedArray<int32_t> fPulseTable;
};

}  // namespace vyr
