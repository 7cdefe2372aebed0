// The instance that every plug-in shares: parameter slots, the copy of the
// video format and the frame set through which frames reach the effect. An
// effect derives from PlugObj, creates its buffers in its constructor, releases
// them in its destructor and renders in processFrameMulti.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "buffer.h"
#include "freeframe.h"
#include "params.h"

namespace vyr {

// The compiled-in constants of one plug-in.
struct PlugDescriptor {
    const char* plugUniqueID;  // 4 characters
    const char* plugName;      // at most 15 characters
    uint32_t plugMinorVersion;
    const char* plugDescription;
    const char* plugAbout;
    uint32_t paramCount;
    const ParamConst* paramTable;
    uint32_t paramTypeAnswer;
    bool hasMultiEntry;
};

// Bytes per pixel of a BitDepth: 3, 4, or 0 for a depth that is refused.
int bytesPerPixelOf(uint32_t bitDepth);

// Whether an instance can serve this format: 24 or 32 bits, and a frame whose
// width, height and byte count fit an int32 (the image records carry int32 sizes).
bool isAcceptedFormat(const VideoInfoStruct& videoInfo);

class PlugObj {
public:
    PlugObj(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo);
    virtual ~PlugObj();
    PlugObj(const PlugObj&) = delete;
    PlugObj& operator=(const PlugObj&) = delete;

    // Renders one frame from the frame set; the effect's routine.
    virtual uint32_t processFrameMulti(FrameData* pFrameData) = 0;

    uint32_t processFrame(void* frame);
    uint32_t processFrameCopy(const ProcessFrameCopyStruct* copy);

    uint32_t paramCount() const { return descriptor_.paramCount; }
    const char* getParameterDisplay(uint32_t index);
    bool setParameter(uint32_t index, float value);
    float getParameter(uint32_t index) const { return fParam[index].value; }

    int width() const { return int(fVideoInfo.FrameWidth); }
    int height() const { return int(fVideoInfo.FrameHeight); }
    size_t pixelCount() const { return size_t(fVideoInfo.FrameWidth) * fVideoInfo.FrameHeight; }
    int bytesPerPixel() const { return bytesPerPixelOf(fVideoInfo.BitDepth); }
    size_t frameBytes() const { return pixelCount() * size_t(bytesPerPixel()); }

    // The frame set's own 32 image records: in[0..15], then out[0..15].
    FrameImage& ownRecord(int i) const { return records_[i]; }

    bool fMultiReady = false;
    FrameData* fMulti = nullptr;
    std::unique_ptr<ParamSlot[]> fParam;
    VideoInfoStruct fVideoInfo{};

protected:
    // True for an effect that writes every byte of output image 0 on success:
    // the frame then leaves the image's previous contents uncopied.
    virtual bool rendersWholeOutput() const { return false; }

    // The entry contract of every processFrameMulti; false after its error box.
    bool beginProcessFrameMulti(FrameData* pFrameData);

    // A parameter's integer form (scaleParam of its clamped value).
    int32_t scaled(int index, float factor) const { return scaleParam(fParam[index].value, factor); }

    // A zero-filled whole-frame buffer of the instance's format.
    FrameBuffer newFrameBuffer() const { return FrameBuffer(frameBytes()); }

    // Valid after beginProcessFrameMulti.
    const uint8_t* inputData() const { return fMulti->in[0]->data; }
    uint8_t* outputData() const { return fMulti->out[0]->data; }
    int inputChannels() const { return fMulti->in[0]->channels; }

private:
    void buildFrameSet();
    void releaseFrameSet();
    void useOwnRecords();
    // Fills a record with a copy of a host frame; a null source leaves the
    // (kept or new) buffer as it is.
    bool prepareImage(FrameImage& record, const void* source);
    bool fillFrameSet(const void* input, const void* output);

    const PlugDescriptor& descriptor_;
    std::unique_ptr<FrameData> frameSet_;
    std::unique_ptr<FrameImage[]> records_;
};

// Empties an image record, releasing its buffers.
void resetImage(FrameImage& record);

}  // namespace vyr
