// The instance that every plug-in shares: parameter slots, the copy of the
// video format, the frame set through which frames reach the effect, and the
// effect itself. The frame runs the entry contract of every frame (clamping,
// checks, error boxes, a caller's frame set) and hands the effect ready data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "effect.h"
#include "freeframe.h"
#include "buffer.h"
#include "params.h"

namespace vyr {

struct PlugDescriptor;

// Bytes per pixel of a BitDepth: 3, 4, or 0 for a depth that is refused.
int bytesPerPixelOf(uint32_t bitDepth);

// Whether an instance can serve this format: 24 or 32 bits, and a frame whose
// width, height and byte count fit an int32 (the image records carry int32 sizes).
bool isAcceptedFormat(const VideoInfoStruct& videoInfo);

class PlugObj {
public:
    // Throws std::bad_alloc when the instance's memory cannot be had.
    PlugObj(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
    ~PlugObj();
    PlugObj(const PlugObj&) = delete;
    PlugObj& operator=(const PlugObj&) = delete;

    uint32_t processFrame(void* frame);
    uint32_t processFrameCopy(const ProcessFrameCopyStruct* copy);
    // Renders one frame from a frame set: the instance's own or a caller's.
    uint32_t processFrameMulti(FrameData* pFrameData);

    uint32_t paramCount() const;
    const char* getParameterDisplay(uint32_t index);
    bool setParameter(uint32_t index, float value);
    float getParameter(uint32_t index) const { return loadParam(fParam[index]); }

    Effect& effect() const { return *fEffect; }

private:
    friend struct PlugObjInspector;  // the frame's tests

    int width() const { return int(fVideoInfo.FrameWidth); }
    int height() const { return int(fVideoInfo.FrameHeight); }
    size_t frameBytes() const;

    void buildFrameSet();
    void releaseFrameSet();
    void useOwnRecords();
    // Points input and output image 0 of the own frame set at a call's frames, and back at nothing.
    void lendFrames(const uint8_t* input, uint8_t* output);
    void returnFrames();
    // The input as the effect may read it while it writes the output.
    const uint8_t* readableInput(const uint8_t* input, const uint8_t* output);
    // The entry contract; false after its error box.
    bool beginProcessFrameMulti(FrameData* pFrameData);
    // This frame's clamped values, and whether they differ from the last frame's.
    bool takeValues();

    const PlugDescriptor& fDescriptor;
    bool fMultiReady = false;
    FrameData* fMulti = nullptr;
    std::unique_ptr<ParamSlot[]> fParam;
    VideoInfoStruct fVideoInfo{};
    std::unique_ptr<FrameData> fFrameSet;
    std::unique_ptr<FrameImage[]> fRecords;  // in[0..15], then out[0..15]
    std::unique_ptr<float[]> fValues;        // what the effect reads
    std::unique_ptr<float[]> fRenderedValues;  // fValues of the last rendered frame
    bool fRendered = false;
    FrameBuffer fInputCopy;  // for effects that must not render over their input
    std::unique_ptr<Effect> fEffect;
};

// Empties an image record.
void resetImage(FrameImage& record);

}  // namespace vyr
