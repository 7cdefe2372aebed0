#include "plug_obj.h"

#include <cstdlib>
#include <cstring>

#include "parallel.h"
#include "platform.h"
#include "plugin.h"

namespace vyr {
namespace {

constexpr char kNotReadyText[] = "pPlugObj->fMultiReady is false, setup for processing hasn't been done.";
constexpr char kMultiCaption[] = "Vyr_Multi";

bool matchesFormat(const FrameImage* image, int width, int height, int channels) {
    return image->channels == channels && image->width == width && image->height == height;
}

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

int bytesPerPixelOf(uint32_t bitDepth) {
    switch (bitDepth) {
        case FF_DEPTH_24: return 3;
        case FF_DEPTH_32: return 4;
        default: return 0;
    }
}

bool isAcceptedFormat(const VideoInfoStruct& videoInfo) {
    const int bpp = bytesPerPixelOf(videoInfo.BitDepth);
    if (bpp == 0) return false;
    if (videoInfo.FrameWidth > uint32_t(INT32_MAX) || videoInfo.FrameHeight > uint32_t(INT32_MAX)) return false;
    // Width x height stays below 2^62; times bpp it could wrap, so divide instead.
    const uint64_t pixels = uint64_t(videoInfo.FrameWidth) * videoInfo.FrameHeight;
    return pixels <= uint64_t(INT32_MAX) / uint64_t(bpp);
}

PlugObj::PlugObj(const PlugDescriptor& descriptor, const VideoInfoStruct& videoInfo)
    : fDescriptor(descriptor),
      fParam(new ParamSlot[descriptor.paramCount ? descriptor.paramCount : 1]()),
      fVideoInfo(videoInfo),
      fValues(new float[descriptor.paramCount ? descriptor.paramCount : 1]()),
      fRenderedValues(new float[descriptor.paramCount ? descriptor.paramCount : 1]()) {
    for (uint32_t i = 0; i < paramCount(); ++i) fParam[i].value = fDescriptor.paramTable[i].defaultValue;
    buildFrameSet();
    const VideoFormat format{width(), height(), bytesPerPixelOf(fVideoInfo.BitDepth)};
    fEffect = fDescriptor.factory(EffectSetup{format, fDescriptor.paramTable, fValues.get()});
    if (!fEffect->needs().inPlace) fInputCopy = FrameBuffer(frameBytes());
}

PlugObj::~PlugObj() {
    fEffect.reset();
    releaseFrameSet();
}

uint32_t PlugObj::paramCount() const { return fDescriptor.paramCount; }

size_t PlugObj::frameBytes() const {
    return size_t(fVideoInfo.FrameWidth) * fVideoInfo.FrameHeight * size_t(bytesPerPixelOf(fVideoInfo.BitDepth));
}

void PlugObj::buildFrameSet() {
    fFrameSet = std::make_unique<FrameData>();
    fRecords = std::make_unique<FrameImage[]>(2 * kMaxImages);
    for (int i = 0; i < 2 * kMaxImages; ++i) fRecords[i] = FrameImage{kEmptyKind, 0, nullptr, 0, 0, nullptr, 0, 0};
    fMulti = fFrameSet.get();
    useOwnRecords();
    fMulti->inCount = 0;
    fMulti->outCount = 0;
    fMultiReady = true;
}

void PlugObj::releaseFrameSet() {
    // The records only ever lend buffers: the host's frames, or a caller's
    // records that function code 16 left in fMulti, stay theirs.
    fRecords.reset();
    fFrameSet.reset();
    fMulti = nullptr;
    fMultiReady = false;
}

void PlugObj::useOwnRecords() {
    for (int i = 0; i < kMaxImages; ++i) {
        fMulti->in[i] = &fRecords[i];
        fMulti->out[i] = &fRecords[kMaxImages + i];
    }
}

void resetImage(FrameImage& record) { record = FrameImage{kEmptyKind, 0, nullptr, 0, 0, nullptr, 0, 0}; }

const uint8_t* PlugObj::readableInput(const uint8_t* input, const uint8_t* output) {
    // An effect that reads its input beyond the pixel it writes needs the input
    // kept apart from the output it renders; one that renders in place still
    // needs it apart from an output that overlaps it at another address.
    if (!framesOverlap(input, output, frameBytes()) || (fEffect->needs().inPlace && input == output)) return input;
    if (!fInputCopy) fInputCopy = FrameBuffer(frameBytes());  // paid only by a host whose frames overlap
    parallelCopy(fInputCopy.get(), input, frameBytes());
    return fInputCopy.get();
}

void PlugObj::lendFrames(const uint8_t* input, uint8_t* output) {
    useOwnRecords();
    fMulti->inCount = 1;
    fMulti->outCount = 1;
    const int c = bytesPerPixelOf(fVideoInfo.BitDepth);
    for (int i = 0; i < 2 * kMaxImages; ++i) resetImage(fRecords[i]);
    *fMulti->in[0] = FrameImage{kImageKind, c, const_cast<uint8_t*>(input), width(), height(), nullptr, 0, 0};
    *fMulti->out[0] = FrameImage{kImageKind, c, output, width(), height(), nullptr, 0, 0};
}

void PlugObj::returnFrames() {
    // The host's frames are the host's once the call returns.
    resetImage(*fMulti->in[0]);
    resetImage(*fMulti->out[0]);
}

uint32_t PlugObj::processFrame(void* frame) {
    if (!frame) return FF_FAIL;
    if (!fMultiReady || !fMulti) {
        showErrorBox(kNotReadyText, "processFrame Error");
        return FF_FAIL;
    }
    clampParams(fParam.get(), paramCount());
    // The effect renders straight into the host's frame.
    auto* pixels = static_cast<uint8_t*>(frame);
    lendFrames(readableInput(pixels, pixels), pixels);
    const uint32_t r = processFrameMulti(fMulti);
    returnFrames();
    return r;
}

uint32_t PlugObj::processFrameCopy(const ProcessFrameCopyStruct* copy) {
    if (!copy) return FF_FAIL;
    if (!fMultiReady || !fMulti) {
        showErrorBox(kNotReadyText, "processFrameCopy Error");
        return FF_FAIL;
    }
    if (copy->numInputFrames == 0 || !copy->InputFrames || !copy->InputFrames[0] || !copy->OutputFrame)
        return FF_FAIL;
    clampParams(fParam.get(), paramCount());
    const auto* input = static_cast<const uint8_t*>(copy->InputFrames[0]);
    auto* output = static_cast<uint8_t*>(copy->OutputFrame);
    lendFrames(readableInput(input, output), output);
    const uint32_t r = processFrameMulti(fMulti);
    returnFrames();
    if (r != FF_SUCCESS) std::memset(output, 0, frameBytes());
    return r;
}

bool PlugObj::beginProcessFrameMulti(FrameData* pFrameData) {
    clampParams(fParam.get(), paramCount());
    if (!fMultiReady) {
        showErrorBox("Error: fMultiReady == false", kMultiCaption);
        return false;
    }
    if (!fMulti) {
        showErrorBox("Error: fMulti == NULL", kMultiCaption);
        return false;
    }
    if (!pFrameData) {
        showErrorBox("Error: pFrameData == NULL", kMultiCaption);
        return false;
    }
    if (pFrameData != fMulti) std::memcpy(fMulti, pFrameData, sizeof(FrameData));
    const FrameImage* in0 = fMulti->inCount >= 1 ? fMulti->in[0] : nullptr;
    const FrameImage* out0 = fMulti->outCount >= 1 ? fMulti->out[0] : nullptr;
    if (!in0 || !out0 || !in0->data || !out0->data) {
        showErrorBox("Error: No valid input data present", kMultiCaption);
        return false;
    }
    // A caller's frame set must match the buffers the instance was made for,
    // and so must a second input image that the effect reads.
    const int c = bytesPerPixelOf(fVideoInfo.BitDepth);
    const FrameImage* in1 = fEffect->needs().secondInput && fMulti->inCount >= 2 ? fMulti->in[1] : nullptr;
    if (!matchesFormat(in0, width(), height(), c) || !matchesFormat(out0, width(), height(), c) ||
        (fEffect->needs().secondInput && fMulti->inCount >= 2 &&
         !(in1 && in1->data && matchesFormat(in1, width(), height(), c)))) {
        showErrorBox("Error: Frame format does not match the instance", kMultiCaption);
        return false;
    }
    return true;
}

bool PlugObj::takeValues() {
    bool changed = !fRendered;
    for (uint32_t i = 0; i < paramCount(); ++i) {
        // Clamped again: a value set since the frame began may be out of range.
        fValues[i] = clampParam(loadParam(fParam[i]));
        changed = changed || !sameBits(fValues[i], fRenderedValues[i]);
        fRenderedValues[i] = fValues[i];
    }
    fRendered = true;
    return changed;
}

uint32_t PlugObj::processFrameMulti(FrameData* pFrameData) {
    // The frames that processFrame and processFrameCopy lend are already
    // readable; a caller's frame set is copied into the instance's own.
    const bool lent = pFrameData == fMulti;
    if (!beginProcessFrameMulti(pFrameData)) return FF_FAIL;
    // A format with no pixels has nothing to render.
    if (width() == 0 || height() == 0) return FF_SUCCESS;
    const bool changed = takeValues();
    FrameView view{};
    static_cast<VideoFormat&>(view) = fEffect->format();
    view.out = fMulti->out[0]->data;
    view.in = lent ? fMulti->in[0]->data : readableInput(fMulti->in[0]->data, view.out);
    view.in1 = fEffect->needs().secondInput && fMulti->inCount >= 2 ? fMulti->in[1]->data : nullptr;
    if (changed) fEffect->paramsChanged();
    fEffect->render(view);
    return FF_SUCCESS;
}

const char* PlugObj::getParameterDisplay(uint32_t index) {
    if (index >= paramCount()) return nullptr;
    formatParamDisplay(loadParam(fParam[index]), fParam[index].displayValue);
    return fParam[index].displayValue;
}

bool PlugObj::setParameter(uint32_t index, float value) {
    if (index >= paramCount()) return false;
    storeParam(fParam[index], value);
    return true;
}

}  // namespace vyr
