// VyrMirrorWait1: a reflection map with a delay ring. A pixel's present
// brightness chooses how many stored frames back it looks; the brightness of
// that delayed frame at the pixel is its map; the colours come from the
// present input.
#pragma once

#include <array>
#include <vector>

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
    // The 64 frames, in blocks of a few frames, each block an allocation of its
    // own: a 32-bit host rarely has one hole for the whole ring (530 MB at
    // 1920 x 1080 x 32) once its libraries and textures are placed, but has
    // room for blocks apart. A ring of more than 32 MiB comes in blocks of at
    // least that, each fresh from the system, zero-filled, costing no memory
    // until written; a smaller ring is one block.
    std::vector<FrameBuffer> fRingBlocks;
    std::array<uint8_t*, kRingCount> fDelayRing{};  // slot s's frame, inside its block
};

}  // namespace vyr
