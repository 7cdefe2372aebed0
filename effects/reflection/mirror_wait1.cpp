#include "mirror_wait1.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace vyr {

namespace {

size_t ringBytes(size_t frameBytes) {
    if (frameBytes > SIZE_MAX / kRingCount) throw std::bad_alloc();
    return frameBytes * kRingCount;
}

}  // namespace

MirrorWait1::MirrorWait1(const EffectSetup& setup)
    : MirrorEffect(setup, PhaseLimit::Clamp, EffectNeeds{.secondInput = true}), fDelayRing(ringBytes(frameBytes())) {}

void MirrorWait1::render(const FrameView& f) {
    fRingPhase = advanceRingPhase(fRingPhase, value(kDelayFps));
    fRingSlot = ringSlotOf(fRingPhase);
    // The ring records input image 1 where a caller's frame set has one; colours come from image 0.
    const uint8_t* recorded = f.in1 ? f.in1 : f.in;
    uint8_t* const ring = fDelayRing.get();
    const size_t frameSize = f.frameBytes();
    uint8_t* stored = ring + size_t(fRingSlot) * frameSize;
    const int32_t zoom = scaled(kZoom);
    const int32_t delay = scaled(kDelay);
    renderRows(f, scaled(kAmount), [&]<int Ch>(int64_t y) {
        size_t rowSources[kSummedBrightnesses];
        const ReflectionRow row = mapRow(y, zoom, rowSources);
        const size_t rowStart = size_t(y) * size_t(f.width);
        // A pixel reads the ring only at its own place: its row is stored before it is read.
        std::memcpy(stored + rowStart * Ch, recorded + rowStart * Ch, size_t(f.width) * Ch);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const size_t at = (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[kReflectionSpan];
            for (int i = 0; i < count; ++i) {
                const size_t pixel = at + size_t(i) * Ch;
                const int32_t slot = lookBackSlot(fRingSlot, delayFramesOf(brightnessOf(recorded + pixel), delay));
                b[i] = brightnessOf(ring + size_t(slot) * frameSize + pixel);
            }
            fMap.sources(row, x0, b, zoom, count, source);
            uint8_t* e = fEffectFrame.get() + at;
            for (int i = 0; i < count; ++i) {
                prefetchSource<Ch>(f.in, source, i, count);
                std::memcpy(e + i * Ch, f.in + source[i] * Ch, Ch);
            }
        });
    });
}

}  // namespace vyr
