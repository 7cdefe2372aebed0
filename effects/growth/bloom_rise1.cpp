#include "bloom_rise1.h"

#include <algorithm>
#include <cstring>

#include "parallel.h"

namespace vyr {
namespace {

// Four bands of rows for each thread that serves a frame, so that a thread
// that loses its core holds up a small part of it, and bands of eight rows or
// more, so that the bands' spread rows stay a fraction of a frame.
int bandCount(const VideoFormat& f) {
    return std::max(1, std::min(4 * threadCount(), f.height / 8));
}

}  // namespace

BloomRise1::BloomRise1(const EffectSetup& setup)
    : Effect(setup),
      fStateFrame(newFrameBuffer()),
      fGrowFrame(newFrameBuffer()),
      fSpreadMask(newFrameBuffer()),
      fGrowth(format(), bandCount(format())) {}

void BloomRise1::render(const FrameView& f) {
    const bool voidOn = value(kVoidState) >= 0.5f;
    const SpreadRule rule = makeSpreadRule(scaled(kLimitVal), scaled(kLimitAdd), scaled(kDecrease), voidOn,
                                           alphaModeOf(scaled(kAlphaMode)));
    const bool clearMask = voidOn && !fMaskClear;
    // Taking byte 3 of the input into the state (from-input mode) is left to
    // the state mix, which keeps byte 3 of its first source, the input: no
    // step reads that byte of the state in between.
    const auto stateMix = fMixer.pass(fStateFrame.get(), f.in, fGrowFrame.get(), f, scaled(kInputBlend), true,
                                      compAtop).body;
    const auto outputMix = fMixer.pass(f.out, f.in, fStateFrame.get(), f, scaled(kFxAmount), true, compAtop).body;
    const GrowthImages images{fStateFrame.get(), fSpreadMask.get(), fGrowFrame.get(), f.in};
    const size_t rowBytes = f.rowBytes();
    runPasses(fGrowth.edgesPass(images, rule), fGrowth.rowsPass(images, rule, [&](int64_t y) {
        if (clearMask) std::memset(fSpreadMask.get() + size_t(y) * rowBytes, 0, rowBytes);
        stateMix(y, y + 1);
        outputMix(y, y + 1);
    }));
    fMaskClear = voidOn;
}

}  // namespace vyr
