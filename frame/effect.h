// What an effect is to the frame: it is made for one video format, reads its
// parameters through accessors and renders one ready frame at a time. The
// frame runs every check, error box and copy before render is called.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "buffer.h"
#include "params.h"

namespace vyr {

// The format an instance serves for its whole life; never empty.
struct VideoFormat {
    int width;
    int height;
    int channels;  // bytes per pixel: 3 or 4

    size_t pixels() const { return size_t(width) * size_t(height); }
    size_t rowBytes() const { return size_t(width) * size_t(channels); }
    size_t frameBytes() const { return pixels() * size_t(channels); }
};

// Whether two frames of `bytes` bytes each share any byte.
inline bool framesOverlap(const void* a, const void* b, size_t bytes) {
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x < y + bytes && y < x + bytes;
}

// One frame, every image of the instance's format, width and height at least 1.
struct FrameView : VideoFormat {
    const uint8_t* in;   // input image 0
    uint8_t* out;        // output image 0
    const uint8_t* in1;  // input image 1, for an effect that reads it, where the frame set has one; else null
};

// How an effect reads its frames.
struct EffectNeeds {
    // Reads input image 0 only at the pixel it writes and before writing it:
    // it may render with input and output in one buffer.
    bool inPlace = false;
    bool secondInput = false;  // input image 1 of a caller's frame set
};

// What an effect is made with.
struct EffectSetup {
    VideoFormat format;
    const ParamConst* params;  // the plug-in's rows, in slot order
    const float* values;       // the clamped values of the frame being rendered
};

class Effect {
public:
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Renders one frame into frame.out.
    virtual void render(const FrameView& frame) = 0;

    // Called before a frame whose clamped parameter values differ from the
    // previous frame's, and before the first frame: the place to rebuild what
    // depends only on the format and the parameters.
    virtual void paramsChanged() {}

    const EffectNeeds& needs() const { return fNeeds; }
    const VideoFormat& format() const { return fFormat; }

protected:
    explicit Effect(const EffectSetup& setup, EffectNeeds needs = {})
        : fFormat(setup.format), fParams(setup.params), fValues(setup.values), fNeeds(needs) {}

    // A parameter's clamped value in this frame, and its integer by its row's scaling.
    float value(int id) const { return fValues[id]; }
    int32_t scaled(int id) const { return scaledBy(fParams[id].scaling, fValues[id]); }

    int width() const { return fFormat.width; }
    int height() const { return fFormat.height; }
    int channels() const { return fFormat.channels; }
    size_t pixelCount() const { return fFormat.pixels(); }
    size_t frameBytes() const { return fFormat.frameBytes(); }

    // A zero-filled whole-frame buffer of the instance's format.
    FrameBuffer newFrameBuffer() const { return FrameBuffer(frameBytes()); }

private:
    const VideoFormat fFormat;
    const ParamConst* const fParams;
    const float* const fValues;
    const EffectNeeds fNeeds;
};

using EffectFactory = std::unique_ptr<Effect> (*)(const EffectSetup& setup);

template <class E>
std::unique_ptr<Effect> makeEffect(const EffectSetup& setup) {
    return std::make_unique<E>(setup);
}

}  // namespace vyr
