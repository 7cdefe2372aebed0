#include "mirror_wait1.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform.h"

namespace vyr {

namespace {

// glibc maps a block above 32 MiB freshly from the system whatever was freed
// before; a smaller one may come from the heap, where calloc clears it at once.
constexpr size_t kFreshBlockBytes = size_t(32) << 20;

}  // namespace

MirrorWait1::MirrorWait1(const EffectSetup& setup)
    : MirrorEffect(setup, PhaseLimit::Clamp, EffectNeeds{.secondInput = true}) {
    const size_t frameSize = frameBytes();
    const int perBlock = int(std::min<size_t>(kFreshBlockBytes / std::max<size_t>(frameSize, 1) + 1, kRingCount));
    const int blocks = kRingCount / perBlock;  // the last one takes the rest
    fRingBlocks.reserve(size_t(blocks));
    for (int b = 0; b < blocks; ++b) {
        const int first = b * perBlock, count = b + 1 < blocks ? perBlock : kRingCount - first;
        const FrameBuffer& block = fRingBlocks.emplace_back(size_t(count) * frameSize);
        // Each new slot is touched by every thread at once: thousands of small
        // page faults would queue on the process's memory lock.
        adviseHugePages(block.get(), block.size());
        for (int s = 0; s < count; ++s) fDelayRing[size_t(first + s)] = block.get() + size_t(s) * frameSize;
    }
}

void MirrorWait1::render(const FrameView& f) {
    fRingPhase = advanceRingPhase(fRingPhase, value(kDelayFps));
    fRingSlot = ringSlotOf(fRingPhase);
    const size_t frameSize = f.frameBytes();
    const int32_t slotNow = fRingSlot;
    uint8_t* const stored = fDelayRing[size_t(slotNow)];
    // The ring records input image 1 where a caller's frame set has one; colours come from image 0.
    const uint8_t* recorded = f.in1 ? f.in1 : f.in;
    // Rows of the output are written while later rows are still to be read:
    // a recorded image that shares memory with the output is stored whole
    // first and read back from its slot, a private copy.
    const bool storedWhole = framesOverlap(recorded, f.out, frameSize);
    if (storedWhole) {
        parallelCopy(stored, recorded, frameSize);
        recorded = stored;
    }
    const int32_t zoom = scaled(kZoom);
    const int32_t delay = scaled(kDelay);
    renderRows(f, scaled(kAmount), [&]<int Ch>(int64_t y) {
        size_t rowSources[kSummedBrightnesses];
        const ReflectionRow row = mapRow(y, zoom, rowSources);
        const size_t rowStart = size_t(y) * size_t(f.width);
        // A pixel reads the ring only at its own place: its row is stored
        // before it is read, while the row is in cache.
        if (!storedWhole) std::memcpy(stored + rowStart * Ch, recorded + rowStart * Ch, size_t(f.width) * Ch);
        forEachSpan(f.width, [&](int32_t x0, int count) {
            const size_t at = (rowStart + size_t(x0)) * Ch;
            int32_t b[kReflectionSpan] = {};  // zeroed only to quiet a maybe-uninitialised warning
            size_t source[kReflectionSpan];
            // Where each pixel's map lies: at its own place, in the slot its brightness
            // looks back to; fetched for the whole span before it is read.
            const uint8_t* mapAt[kReflectionSpan];
            for (int i = 0; i < count; ++i) {
                const size_t pixel = at + size_t(i) * Ch;
                const int32_t slot = lookBackSlot(slotNow, delayFramesOf(brightnessOf(recorded + pixel), delay));
                mapAt[i] = fDelayRing[size_t(slot)] + pixel;
                __builtin_prefetch(mapAt[i]);
            }
            for (int i = 0; i < count; ++i) b[i] = brightnessOf(mapAt[i]);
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
