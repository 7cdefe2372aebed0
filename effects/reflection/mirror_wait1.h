// VyrMirrorWait1: a reflection map with a delay ring. A pixel's present
// brightness chooses how many stored frames back it looks; the brightness of
// that delayed frame at the pixel is its map; the colours come from the
// present input.
#pragma once

#include "mirror_effect.h"

namespace vyr {

constexpr int kRingCount = 64;

// The ring position after one frame: the phase advanced by "Delay FPS" in
// single precision and taken back by 256 once past it; a sum that is not a
// number starts over at 0, so the slot stays in the ring.
inline float advanceRingPhase(float phase, float fps) {
    float next = phase + fps;
    if (next > 256.0f) next -= 256.0f;
    if (next != next) next = 0.0f;
    return next;
}

inline int32_t ringSlotOf(float phase) { return int32_t(phase) % kRingCount; }

// How many slots back a pixel of summed brightness `sum` looks with the
// integer "Delay" d: (sum * d) >> 16, 0..62 for d up to 5376.
inline int32_t delayFramesOf(int32_t sum, int32_t delay) { return wrapMul(sum, delay) >> 16; }

// The slot `frames` back from `slot`, wrapping around the ring; any integer
// stays inside it.
inline int32_t lookBackSlot(int32_t slot, int32_t frames) { return wrapSub(slot, frames) & (kRingCount - 1); }

class MirrorWait1 : public MirrorEffect {
public:
    enum Param { kAmount, kZoom, kDelay, kDelayFps, kParamCount };
    static constexpr ParamConst kParams[] = {
        {kAmount, "FX Amount", 0.8f, scale(255)},
        {kZoom, "Zoom", 0.3f, scale(512)},
        {kDelay, "Delay", 1.0f, scaleDouble(5376.0)},
        {kDelayFps, "Delay FPS", 1.0f, kUnscaled},
    };

    explicit MirrorWait1(const EffectSetup& setup);

    void render(const FrameView& f) override;

protected:
    int32_t fRingSlot = 0;
    float fRingPhase = 0.0f;
    // The 64 frames in one block, slot s at s * frameBytes(): so large a block
    // comes zero-filled from the system, and a slot costs no memory until it is written.
    FrameBuffer fDelayRing;
};

}  // namespace vyr
