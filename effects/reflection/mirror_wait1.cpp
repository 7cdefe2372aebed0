#include "mirror_wait1.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "platform.h"

namespace vyr {

namespace {

size_t ringBytes(size_t frameBytes) {
    if (frameBytes > SIZE_MAX / kRingCount) throw std::bad_alloc();
    return frameBytes * kRingCount;
}

}  // namespace

MirrorWait1::MirrorWait1(const EffectSetup& setup)
    : MirrorEffect(setup, PhaseLimit::Clamp, EffectNeeds{.secondInput = true}), fDelayRing(ringBytes(frameBytes())) {
    // Each new slot is touched by every thread at once: thousands of small
    // page faults would queue on the process's memory lock.
    adviseHugePages(fDelayRing.get(), fDelayRing.size());
}

void MirrorWait1::render(const FrameView& f) {
    fRingPhase = advanceRingPhase(fRingPhase, value(kDelayFps));
    fRingSlot = ringSlotOf(fRingPhase);
    // The ring records input image 1 where a caller's frame set has one; colours come from image 0.
    const uint8_t* recorded = f.in1 ? f.in1 : f.in;
    uint8_t* const ring = fDelayRing.get();
    const size_t frameSize = f.frameBytes();
    const int32_t slotNow = fRingSlot;
    uint8_t* stored = ring + size_t(slotNow) * frameSize;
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
            // Where each pixel's map lies: at its own place, in the slot its brightness
            // looks back to; fetched for the whole span before it is read.
            size_t mapAt[kReflectionSpan];
            for (int i = 0; i < count; ++i) {
                const size_t pixel = at + size_t(i) * Ch;
                const int32_t slot = lookBackSlot(slotNow, delayFramesOf(brightnessOf(recorded + pixel), delay));
                mapAt[i] = size_t(slot) * frameSize + pixel;
                __builtin_prefetch(ring + mapAt[i]);
            }
            for (int i = 0; i < count; ++i) b[i] = brightnessOf(ring + mapAt[i]);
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
