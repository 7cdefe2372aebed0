// The FreeFrame 1.0 records that cross the plug-in boundary, as a host sees
// them. On i386 every record has the byte layout of the 32-bit interface; on
// x86-64 pointers and the value union are 8 bytes and records use natural
// alignment, as 64-bit hosts expect.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyr {

// The value that plugMain takes and answers: an integer, a float or a pointer
// in one pointer-sized register. Integers and floats live in the low 32 bits.
union FFMixed {
    uint32_t UIntValue;
    float FloatValue;
    void* PointerValue;
};

using FFInstanceID = void*;

// How a host calls plugMain: __stdcall on 32-bit Windows, the platform's own
// convention elsewhere.
#if defined(_WIN32) && defined(__i386__)
#define FF_CALL __stdcall
#else
#define FF_CALL
#endif

constexpr uint32_t FF_SUCCESS = 0;
constexpr uint32_t FF_FAIL = 0xFFFFFFFFu;
constexpr uint32_t FF_UNSUPPORTED = 0;
constexpr uint32_t FF_SUPPORTED = 1;
constexpr uint32_t FF_TYPE_STANDARD = 10;
constexpr uint32_t FF_EFFECT = 0;

enum FunctionCode : uint32_t {
    FF_GETINFO = 0,
    FF_INITIALISE = 1,
    FF_DEINITIALISE = 2,
    FF_PROCESSFRAME = 3,
    FF_GETNUMPARAMETERS = 4,
    FF_GETPARAMETERNAME = 5,
    FF_GETPARAMETERDEFAULT = 6,
    FF_GETPARAMETERDISPLAY = 7,
    FF_SETPARAMETER = 8,
    FF_GETPARAMETER = 9,
    FF_GETPLUGINCAPS = 10,
    FF_INSTANTIATE = 11,
    FF_DEINSTANTIATE = 12,
    FF_GETEXTENDEDINFO = 13,
    FF_PROCESSFRAMECOPY = 14,
    FF_GETPARAMETERTYPE = 15,
    FF_PROCESSFRAMEMULTI = 16,
};

enum BitDepth : uint32_t { FF_DEPTH_16 = 0, FF_DEPTH_24 = 1, FF_DEPTH_32 = 2 };

struct PlugInfoStruct {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    uint32_t PluginType;
};

struct PlugExtendedInfoStruct {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct VideoInfoStruct {
    uint32_t FrameWidth;
    uint32_t FrameHeight;
    uint32_t BitDepth;
    uint32_t Orientation;
};

struct ProcessFrameCopyStruct {
    uint32_t numInputFrames;
    void** InputFrames;
    void* OutputFrame;
};

struct SetParameterStruct {
    uint32_t ParameterNumber;
    FFMixed NewParameterValue;
};

// One image of a frame set (function code 16).
struct FrameImage {
    int32_t kind;      // kImageKind while it holds 3- or 4-byte pixels, kEmptyKind when empty
    int32_t channels;  // bytes per pixel
    uint8_t* data;     // width * height * channels bytes, rows packed
    int32_t width;
    int32_t height;
    void* data2;
    int32_t reserved1;
    int32_t reserved2;
};

constexpr int32_t kImageKind = 1001;
constexpr int32_t kEmptyKind = 1;
constexpr int kMaxImages = 16;

struct FrameData {
    uint32_t inCount;
    FrameImage* in[kMaxImages];
    uint32_t outCount;
    FrameImage* out[kMaxImages];
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(FFMixed) == 4);
static_assert(sizeof(PlugInfoStruct) == 32 && offsetof(PlugInfoStruct, PluginName) == 12 &&
              offsetof(PlugInfoStruct, PluginType) == 28);
static_assert(sizeof(PlugExtendedInfoStruct) == 24 && offsetof(PlugExtendedInfoStruct, About) == 12 &&
              offsetof(PlugExtendedInfoStruct, FreeFrameExtendedDataBlock) == 20);
static_assert(sizeof(VideoInfoStruct) == 16 && offsetof(VideoInfoStruct, Orientation) == 12);
static_assert(sizeof(ProcessFrameCopyStruct) == 12 && offsetof(ProcessFrameCopyStruct, InputFrames) == 4 &&
              offsetof(ProcessFrameCopyStruct, OutputFrame) == 8);
static_assert(sizeof(SetParameterStruct) == 8 && offsetof(SetParameterStruct, NewParameterValue) == 4);
static_assert(sizeof(FrameImage) == 32 && offsetof(FrameImage, data) == 8 && offsetof(FrameImage, width) == 12 &&
              offsetof(FrameImage, data2) == 20 && offsetof(FrameImage, reserved2) == 28);
static_assert(sizeof(FrameData) == 136 && offsetof(FrameData, outCount) == 68 && offsetof(FrameData, out) == 72);
#elif defined(__x86_64__)
static_assert(sizeof(FFMixed) == 8);
static_assert(sizeof(PlugInfoStruct) == 32);
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8);
static_assert(sizeof(VideoInfoStruct) == 16);
#endif

}  // namespace vyr
