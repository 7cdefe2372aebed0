// Drives one plug-in through plugMain with call sequences made from the
// fuzzer's bytes and checks, on every call, what a host relies on:
//   - FF_FAIL has one form: 0xFFFFFFFF in the low 32 bits and nothing above;
//     integer and float answers leave the upper half 0;
//   - identity, names, defaults, capabilities and parameter type never change;
//   - a parameter reads back as set (until a frame clamps it), and its display
//     is its text, a NUL and spaces up to the 16th byte;
//   - formats the frame refuses are refused; an effect may refuse more, alike
//     every time;
//   - a caller's input frames, records and frame sets are never written, and a
//     refused call leaves its output untouched;
//   - processFrame, processFrameCopy and function code 16 give the same bytes,
//     on the generic path and the processor's own, on 1 to 3 threads.
// Every instance is a lane of three that get the same calls, so that they stay
// alike and can be compared. Caller buffers have exactly the size their records
// claim and are freed after the call.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "freeframe.h"
#include "parallel.h"
#include "platform.h"

// Every check calls the plug-in through this single entry point, usually through call(); the
// Session destructor calls it directly and checks nothing.
extern "C" vyr::FFMixed plugMain(uint32_t code, vyr::FFMixed value, vyr::FFInstanceID instance);

namespace {

using namespace vyr;

// The largest frame an accepted format may have here; larger ones would
// only cost memory and time.
constexpr uint64_t kMaxFrameBytes = 1u << 15;
// Each lane holds three instances that receive the same calls.
constexpr int kLaneSize = 3;
// Lanes beyond this count are deinstantiated as soon as they are made.
constexpr size_t kMaxLanes = 3;
// Bounds the calls per input, so no run grows long however many bytes it gets.
constexpr int kMaxOps = 48;

// Aborts so the fuzzer records the input as a crash, with the broken rule and function code on
// stderr.
[[noreturn]] void broken(const char* what, uint32_t code) {
    std::fprintf(stderr, "\n*** invariant broken: %s (function code %u)\n", what, unsigned(code));
    std::abort();
}

void expect(bool ok, const char* what, uint32_t code) {
    if (!ok) broken(what, code);
}

// Incremented by the error-box sink set in LLVMFuzzerInitialize and reset by call(), so after a
// call it counts that call's boxes.
int gBoxes = 0;

// Copies the whole FFMixed, so the bits above the low 32 can be checked too.
uint64_t bitsOf(FFMixed m) {
    uint64_t b = 0;
    std::memcpy(&b, &m, sizeof m);
    return b;
}

// Bit copies through memcpy, so NaN payloads and signed zeros pass through unchanged.
uint32_t floatBits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

float bitsFloat(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}

// A caller's buffer of exactly n bytes (never null, even for 0 bytes).
struct Block {
    // Exactly n bytes from malloc, so the sanitizer catches any read or write past what a record
    // claims.
    explicit Block(size_t n) : size(n), data(static_cast<uint8_t*>(std::malloc(n))) {
        if (!data) std::abort();
    }
    Block(size_t n, uint32_t seed) : Block(n) { fill(seed); }
    ~Block() { std::free(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // A shift-xor sequence seeded by the caller, so equal seeds give equal bytes. The last word is
    // cut to the bytes left: for size 6, i = 0 writes 4 bytes and i = 4 writes 2.
    void fill(uint32_t seed) {
        uint32_t x = seed * 2654435761u + 0x9E3779B9u;
        for (size_t i = 0; i < size; i += 4) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            std::memcpy(data + i, &x, std::min<size_t>(4, size - i));
        }
    }
    std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data, data + size); }
    // A size of 0 skips memcmp, whose data pointer could be null.
    bool holds(const std::vector<uint8_t>& b) const {
        return b.size() == size && (size == 0 || std::memcmp(data, b.data(), size) == 0);
    }

    size_t size;
    uint8_t* data;
};

// Everything the caller hands over in one call, with snapshots of what must
// not change.
struct Holdings {
    // Owns every buffer of one call. They are freed when the Holdings goes out of scope, right
    // after the call.
    std::vector<std::unique_ptr<Block>> blocks;
    // Pairs of a block and its bytes at freeze time; expectUnchanged compares each pair again
    // after the call.
    std::vector<std::pair<const Block*, std::vector<uint8_t>>> frozen;

    Block& add(size_t n, uint32_t seed, bool freeze) {
        blocks.push_back(std::make_unique<Block>(n, seed));
        if (freeze) frozen.emplace_back(blocks.back().get(), blocks.back()->bytes());
        return *blocks.back();
    }
    template <class T>
    T* record(const T& value, bool freeze) {
        Block& b = add(sizeof(T), 0, false);
        std::memcpy(b.data, &value, sizeof(T));
        if (freeze) frozen.emplace_back(&b, b.bytes());
        return reinterpret_cast<T*>(b.data);
    }
    void freeze(const Block& b) { frozen.emplace_back(&b, b.bytes()); }
    void expectUnchanged(uint32_t code, const char* what) const {
        for (const auto& [block, bytes] : frozen) expect(block->holds(bytes), what, code);
    }
};

// An integer argument; a 64-bit host may leave garbage above it.
FFMixed mixedU(uint32_t u, uint8_t garbage) {
    // The garbage byte fills the bytes above UIntValue before it is set, so the plug-in must read
    // only the low 32 bits.
    FFMixed m;
    std::memset(&m, garbage, sizeof m);
    m.UIntValue = u;
    return m;
}
FFMixed mixedP(const void* p) {
    FFMixed m;
    std::memset(&m, 0, sizeof m);
    m.PointerValue = const_cast<void*>(p);
    return m;
}

// Codes whose answer is a pointer; every other code answers an integer or
// the bits of a float.
bool answersPointer(uint32_t code) {
    // FF_INSTANTIATE is listed, since its answer is the instance pointer.
    return code == FF_GETINFO || code == FF_GETPARAMETERNAME || code == FF_GETPARAMETERDISPLAY ||
           code == FF_INSTANTIATE || code == FF_GETEXTENDEDINFO;
}

// Resets the box counter and checks the answer's form for every code.
FFMixed call(uint32_t code, FFMixed value, FFInstanceID instance) {
    gBoxes = 0;
    const FFMixed r = plugMain(code, value, instance);
    const uint64_t bits = bitsOf(r);
    // Checked only when the low 32 bits equal FF_FAIL, since a pointer answer may legitimately
    // carry other upper bits.
    if (r.UIntValue == FF_FAIL) expect(bits == FF_FAIL, "FF_FAIL carries bits above the low 32", code);
    if (!answersPointer(code)) expect((bits >> 32) == 0, "an integer answer carries bits above the low 32", code);
    return r;
}

bool failed(FFMixed r) { return r.UIntValue == FF_FAIL; }

float clamp01(float v) {
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    return v;
}

// A float with the bits 0xFFFFFFFF would read back as FF_FAIL, which checkSlots never accepts. The
// model therefore expects such a value to be stored as 0x7FC00000 instead.
uint32_t storedBits(uint32_t bits) { return bits == 0xFFFFFFFFu ? 0x7FC00000u : bits; }

// What the plug-in says of itself, learnt once and checked on every later call.
struct Facts {
    // Fields filled once by learn(); later calls are compared against them.
    uint32_t paramCount = 0;
    std::vector<std::string> names;
    // The name pointers, so later queries must return the very same pointer and not just equal
    // text.
    std::vector<const char*> namePointers;
    std::vector<uint32_t> defaults;
    uint32_t caps[32] = {};
    uint32_t paramType = 0;
    const void* info = nullptr;
    // Snapshots of the info records' bytes, so that a plug-in changing a record after handing it
    // out is caught.
    uint8_t infoBytes[sizeof(PlugInfoStruct)] = {};
    const void* extendedInfo = nullptr;
    uint8_t extendedBytes[sizeof(PlugExtendedInfoStruct)] = {};
    // Whether function code 16 rendered a valid one-pixel frame set.
    bool offersFrameSets = false;
};

// Example: "Gain" passes with 4 characters and 12 NULs. 16 characters with no NUL fails, and so
// does a stray non-NUL byte after the first NUL.
void checkFixedText(const char* field, uint32_t code) {
    // A name of at most 15 characters, NUL-padded to 16 bytes.
    size_t n = 0;
    while (n < 16 && field[n]) ++n;
    expect(n > 0 && n < 16, "a 16-byte name without its NUL", code);
    for (size_t i = n; i < 16; ++i) expect(field[i] == 0, "a 16-byte name not NUL-padded", code);
}

// Runs once, through facts(), before any session.
Facts learn() {
    Facts f;
    f.paramCount = call(FF_GETNUMPARAMETERS, mixedU(0, 0), nullptr).UIntValue;
    // Any count of 64 or more is taken as broken rather than probed.
    expect(f.paramCount < 64, "an unlikely parameter count", FF_GETNUMPARAMETERS);
    for (uint32_t i = 0; i < f.paramCount; ++i) {
        const FFMixed name = call(FF_GETPARAMETERNAME, mixedU(i, 0), nullptr);
        expect(!failed(name) && name.PointerValue, "no name for a parameter", FF_GETPARAMETERNAME);
        const char* p = static_cast<const char*>(name.PointerValue);
        checkFixedText(p, FF_GETPARAMETERNAME);
        f.names.emplace_back(p, 16);
        f.namePointers.push_back(p);
        const FFMixed d = call(FF_GETPARAMETERDEFAULT, mixedU(i, 0), nullptr);
        // A NaN default fails both comparisons and is caught here.
        expect(d.FloatValue >= 0.0f && d.FloatValue <= 1.0f, "a default outside [0, 1]", FF_GETPARAMETERDEFAULT);
        f.defaults.push_back(d.UIntValue);
    }
    // All 32 capability answers are recorded; queries later expects 0 from index 22 on.
    for (uint32_t i = 0; i < 32; ++i) f.caps[i] = call(FF_GETPLUGINCAPS, mixedU(i, 0), nullptr).UIntValue;
    f.paramType = call(FF_GETPARAMETERTYPE, mixedU(0, 0), nullptr).UIntValue;
    // FF_FAIL is accepted as an answer, since no instance is given.
    expect(f.paramType == FF_TYPE_STANDARD || f.paramType == FF_FAIL, "an unknown parameter type", FF_GETPARAMETERTYPE);

    f.info = call(FF_GETINFO, mixedU(0, 0), nullptr).PointerValue;
    expect(f.info != nullptr, "no info record", FF_GETINFO);
    std::memcpy(f.infoBytes, f.info, sizeof f.infoBytes);
    const auto* info = static_cast<const PlugInfoStruct*>(f.info);
    expect(info->APIMajorVersion == 1 && info->APIMinorVersion == 0 && info->PluginType == FF_EFFECT,
           "info record", FF_GETINFO);
    for (char c : info->PluginUniqueID) expect(c != 0, "an identifier shorter than 4 characters", FF_GETINFO);
    checkFixedText(info->PluginName, FF_GETINFO);

    f.extendedInfo = call(FF_GETEXTENDEDINFO, mixedU(0, 0), nullptr).PointerValue;
    expect(f.extendedInfo != nullptr, "no extended info record", FF_GETEXTENDEDINFO);
    std::memcpy(f.extendedBytes, f.extendedInfo, sizeof f.extendedBytes);
    const auto* ext = static_cast<const PlugExtendedInfoStruct*>(f.extendedInfo);
    expect(ext->PluginMajorVersion == 3 && ext->Description && ext->About && ext->FreeFrameExtendedDataSize == 0 &&
               !ext->FreeFrameExtendedDataBlock,
           "extended info record", FF_GETEXTENDEDINFO);
    // About must begin with the plug-in name, " - Version 3.", the minor version and " - "; only
    // that prefix is compared.
    const std::string about = std::string(info->PluginName, strnlen(info->PluginName, 16)) + " - Version 3." +
                              std::to_string(ext->PluginMinorVersion) + " - ";
    expect(std::strncmp(ext->About, about.c_str(), about.size()) == 0, "about text", FF_GETEXTENDEDINFO);

    // Function code 16 is offered when a well-formed frame set renders.
    VideoInfoStruct vi{1, 1, FF_DEPTH_32, 0};
    // A 1x1 32-bit instance with a one-pixel frame set finds out whether code 16 renders. The
    // instance is deinstantiated at once.
    const FFMixed inst = call(FF_INSTANTIATE, mixedP(&vi), nullptr);
    expect(!failed(inst), "a 1x1 instance refused", FF_INSTANTIATE);
    uint8_t in[4] = {1, 2, 3, 4}, out[4] = {};
    FrameImage inRecord{kImageKind, 4, in, 1, 1, nullptr, 0, 0}, outRecord{kImageKind, 4, out, 1, 1, nullptr, 0, 0};
    FrameData set{};
    set.inCount = set.outCount = 1;
    set.in[0] = &inRecord;
    set.out[0] = &outRecord;
    f.offersFrameSets = call(FF_PROCESSFRAMEMULTI, mixedP(&set), inst.PointerValue).UIntValue == FF_SUCCESS;
    expect(call(FF_DEINSTANTIATE, mixedU(0, 0), inst.PointerValue).UIntValue == FF_SUCCESS, "deInstantiate",
           FF_DEINSTANTIATE);
    return f;
}

const Facts& facts() {
    // A function-local static, so learn() runs on first use and every later call shares its
    // result.
    static const Facts f = learn();
    return f;
}

// Interesting parameter values: NaNs, infinities, denormals, huge, signed
// zeros, the edges of [0, 1], and any bits.
uint32_t fuzzValueBits(FuzzedDataProvider& in) {
    static const uint32_t kSpecial[] = {
        0x00000000u, 0x80000000u, 0x3F800000u, 0x3F000000u, 0xBF800000u, 0x3F800001u, 0x3F7FFFFFu,
        0x7F800000u, 0xFF800000u, 0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0xFFFFFFFFu, 0x7FFFFFFFu,
        0x00000001u, 0x807FFFFFu, 0x007FFFFFu, 0x7F7FFFFFu, 0xFF7FFFFFu, 0x4B000000u, 0xCF000000u,
        0x4F000000u, 0x3C010204u, 0x3E4CCCCDu, 0x3BFFFFFFu,
    };
    // Four equally likely kinds: a listed special pattern, thousandths in [0, 1], thousandths in
    // [-3, 3] so both ends clamp, or any 32 bits.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: return in.PickValueInArray(kSpecial);
        case 1: return floatBits(float(in.ConsumeIntegralInRange<int>(0, 1000)) / 1000.0f);
        case 2: return floatBits(float(in.ConsumeIntegralInRange<int>(-3000, 3000)) / 1000.0f);
        default: return in.ConsumeIntegral<uint32_t>();
    }
}

uint32_t fuzzIndex(FuzzedDataProvider& in) {
    const uint32_t n = facts().paramCount;
    // Cases 3 to 7 give a valid index, 5 of 8 choices. The rest give an index just past the count,
    // an edge value, or any value. With no parameters the default case returns 0, which is already
    // beyond the count.
    switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0: return n + in.ConsumeIntegralInRange<uint32_t>(0, 3);
        case 1: return in.PickValueInArray({0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x10000u});
        case 2: return in.ConsumeIntegral<uint32_t>();
        default: return n ? in.ConsumeIntegralInRange<uint32_t>(0, n - 1) : 0;
    }
}

// A format from the bytes: mostly small and odd, sometimes large enough for
// the thread pool, sometimes empty, huge or of a refused depth.
VideoInfoStruct fuzzFormat(FuzzedDataProvider& in) {
    static const uint32_t kEdges[] = {0,       1,           2,           3,          4097,       8191,
                                      46340,   46341,       65535,       65536,      1u << 20,   1u << 28,
                                      0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 536870912u, 715827883u};
    VideoInfoStruct v{};
    // Cases 0 to 28, 29 of 32, give frames up to 19x13. Case 29 gives frames large enough to be
    // split over threads, case 30 edge sizes, and case 31 any size.
    switch (in.ConsumeIntegralInRange<int>(0, 31)) {
        case 29:
            v.FrameWidth = in.ConsumeIntegralInRange<uint32_t>(20, 70);
            v.FrameHeight = in.ConsumeIntegralInRange<uint32_t>(14, 40);
            break;
        case 30:
            v.FrameWidth = in.PickValueInArray(kEdges);
            v.FrameHeight = in.PickValueInArray(kEdges);
            break;
        case 31:
            v.FrameWidth = in.ConsumeIntegral<uint32_t>();
            v.FrameHeight = in.ConsumeIntegral<uint32_t>();
            break;
        default:
            v.FrameWidth = in.ConsumeIntegralInRange<uint32_t>(0, 19);
            v.FrameHeight = in.ConsumeIntegralInRange<uint32_t>(0, 13);
    }
    // 24 or 32 bits in 4 of 6 cases; otherwise a listed refused depth or any value.
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: case 1: v.BitDepth = FF_DEPTH_24; break;
        case 2: case 3: v.BitDepth = FF_DEPTH_32; break;
        case 4: v.BitDepth = in.PickValueInArray({0u, 3u, 0xFFFFFFFFu, 4u}); break;
        default: v.BitDepth = in.ConsumeIntegral<uint32_t>();
    }
    // Orientation is 1 when the first byte is below 200, about 78% of the time; otherwise it is
    // any value.
    v.Orientation = in.ConsumeIntegral<uint8_t>() < 200 ? 1 : in.ConsumeIntegral<uint32_t>();
    return v;
}

// Any other depth gives 0 channels, which accepted() refuses.
int channelsOf(uint32_t depth) { return depth == FF_DEPTH_24 ? 3 : depth == FF_DEPTH_32 ? 4 : 0; }

// The frame's rule: 24 or 32 bits and a frame of at most INT32_MAX bytes.
bool accepted(const VideoInfoStruct& v) {
    const int c = channelsOf(v.BitDepth);
    if (!c || v.FrameWidth > 0x7FFFFFFFu || v.FrameHeight > 0x7FFFFFFFu) return false;
    return uint64_t(v.FrameWidth) * v.FrameHeight * uint64_t(c) <= 0x7FFFFFFFu;
}

// One instance made three times: member 0 on the generic path, the others on
// the processor's own. They get the same calls and must stay alike.
struct Lane {
    VideoInfoStruct format{};
    int channels = 0;
    size_t bytes = 0;
    FFInstanceID member[kLaneSize] = {};
    // The float bits each member's getParameter should answer, kept in step with setParameter and
    // with clamping by frames.
    std::vector<uint32_t> slots;  // what getParameter should answer
};

struct Session {
    explicit Session(FuzzedDataProvider& data) : in(data) {}
    // Deinstantiates every member left when the input ends, through plugMain directly, so teardown
    // checks nothing.
    ~Session() {
        for (Lane& lane : lanes)
            for (FFInstanceID m : lane.member) plugMain(FF_DEINSTANTIATE, mixedU(0, 0), m);
    }

    // The same provider feeds every choice, so an input replays the same sequence of calls.
    FuzzedDataProvider& in;
    std::vector<Lane> lanes;
    uint8_t garbage = 0;

    Lane* pickLane() {
        if (lanes.empty()) return nullptr;
        return &lanes[in.ConsumeIntegralInRange<size_t>(0, lanes.size() - 1)];
    }

    void run() {
        // Stops at kMaxOps or when the bytes run out. Each op first takes the garbage byte used
        // for upper bits and struct padding.
        for (int op = 0; op < kMaxOps && in.remaining_bytes() > 0; ++op) {
            garbage = in.ConsumeIntegral<uint8_t>();
            // setParameter and render have two cases each, so they run twice as often as the other
            // ops.
            switch (in.ConsumeIntegralInRange<int>(0, 13)) {
                case 0: instantiate(); break;
                case 1: deInstantiate(); break;
                case 2: case 3: setParameter(); break;
                case 4: getParameters(); break;
                case 5: display(); break;
                case 6: queries(); break;
                case 7: beyond(); break;
                case 8: case 9: render(); break;
                case 10: copyAsGiven(); break;
                case 11: frameSetAsGiven(); break;
                case 12: nullPointers(); break;
                default: withoutInstance(); break;
            }
        }
    }

    void instantiate() {
        const VideoInfoStruct v = fuzzFormat(in);
        const int c = channelsOf(v.BitDepth);
        const uint64_t bytes = uint64_t(v.FrameWidth) * v.FrameHeight * uint64_t(c);
        const bool ok = accepted(v);
        // An accepted frame above kMaxFrameBytes is skipped before any call, so no lane is made
        // for it.
        if (ok && bytes > kMaxFrameBytes) return;  // would render, but slowly
        const bool nullRecord = in.ConsumeIntegralInRange<int>(0, 15) == 0;
        // The handle is ignored by instantiate: any value will do.
        FFInstanceID handle = lanes.empty() || in.ConsumeBool() ? reinterpret_cast<FFInstanceID>(uintptr_t(0x1234560))
                                                                : lanes[0].member[0];
        Holdings h;
        VideoInfoStruct* record = h.record(v, true);
        if (nullRecord) {
            // A null format must be refused, and no lane is kept.
            expect(failed(call(FF_INSTANTIATE, mixedP(nullptr), handle)), "instantiate without a format", FF_INSTANTIATE);
            return;
        }
        Lane lane;
        lane.format = v;
        lane.channels = c;
        lane.bytes = size_t(bytes);
        lane.slots = facts().defaults;
        for (int k = 0; k < kLaneSize; ++k) {
            // Only member 0 sees SSE4.1 as missing. The features are restored right after its
            // call, so members 1 and 2 get the processor's own path.
            if (k == 0) overrideCpuFeatures(cpuFeatures() & ~kCpuSse41);
            const FFMixed r = call(FF_INSTANTIATE, mixedP(record), handle);
            if (k == 0) restoreCpuFeatures();
            h.expectUnchanged(FF_INSTANTIATE, "instantiate wrote into the caller's format");
            // A format the frame refuses must fail on the first member, and the lane is dropped.
            if (!ok) {
                expect(failed(r), "a refused format made an instance", FF_INSTANTIATE);
                return;
            }
            // An effect may refuse a format the frame accepts, but always alike.
            if (failed(r)) {
                // Only the first member may be refused: once one member of a format is made, the
                // others must be made too.
                expect(k == 0, "instances of one format refused and made", FF_INSTANTIATE);
                return;
            }
            expect(r.PointerValue != nullptr, "a null instance", FF_INSTANTIATE);
            lane.member[k] = r.PointerValue;
        }
        // At most kMaxLanes lanes are kept; an extra lane is released at once, and each member's
        // release must succeed.
        if (lanes.size() < kMaxLanes) {
            lanes.push_back(lane);
        } else {
            for (FFInstanceID m : lane.member)
                expect(call(FF_DEINSTANTIATE, mixedU(0, garbage), m).UIntValue == FF_SUCCESS, "deInstantiate",
                       FF_DEINSTANTIATE);
        }
    }

    void deInstantiate() {
        if (lanes.empty()) return;
        const size_t i = in.ConsumeIntegralInRange<size_t>(0, lanes.size() - 1);
        for (FFInstanceID m : lanes[i].member)
            expect(call(FF_DEINSTANTIATE, mixedU(0, garbage), m).UIntValue == FF_SUCCESS, "deInstantiate",
                   FF_DEINSTANTIATE);
        // Erasing keeps the other lanes in order; pickLane draws from whatever remains.
        lanes.erase(lanes.begin() + long(i));
    }

    // The same index and bits go to all three members, each in its own record.
    void setParameter() {
        Lane* lane = pickLane();
        if (!lane) return;
        const uint32_t index = fuzzIndex(in);
        const uint32_t bits = fuzzValueBits(in);
        for (FFInstanceID m : lane->member) {
            Holdings h;
            SetParameterStruct s{};
            // Garbage fills the record's padding and unused bytes before the two fields are set.
            std::memset(&s, garbage, sizeof s);
            s.ParameterNumber = index;
            s.NewParameterValue.UIntValue = bits;
            const SetParameterStruct* record = h.record(s, true);
            const FFMixed r = call(FF_SETPARAMETER, mixedP(record), m);
            h.expectUnchanged(FF_SETPARAMETER, "setParameter wrote into the caller's record");
            // A valid index must succeed. Beyond the count either answer is allowed, but nothing
            // may be stored.
            if (index < facts().paramCount)
                expect(r.UIntValue == FF_SUCCESS, "setParameter of a valid index failed", FF_SETPARAMETER);
            else
                expect(r.UIntValue == FF_SUCCESS || failed(r), "setParameter answer", FF_SETPARAMETER);
        }
        // The model follows only valid indices, using storedBits for the one pattern that cannot
        // read back.
        if (index < facts().paramCount) lane->slots[index] = storedBits(bits);
        checkSlots(*lane, false);
    }

    // Every slot as expected; after a frame each may also be its clamped value
    // (a refused frame may have clamped or not), and after a rendered frame it
    // must be.
    void checkSlots(Lane& lane, bool rendered, bool mayClamp = false) {
        for (uint32_t i = 0; i < facts().paramCount; ++i) {
            const uint32_t before = lane.slots[i];
            const uint32_t clamped = floatBits(clamp01(bitsFloat(before)));
            for (FFInstanceID m : lane.member) {
                const FFMixed r = call(FF_GETPARAMETER, mixedU(i, garbage), m);
                expect(!failed(r), "getParameter answered FF_FAIL", FF_GETPARAMETER);
                if (rendered)
                    expect(r.UIntValue == clamped, "a parameter not clamped by a frame", FF_GETPARAMETER);
                else if (mayClamp)
                    expect(r.UIntValue == before || r.UIntValue == clamped, "a parameter changed by a refused frame",
                           FF_GETPARAMETER);
                else
                    expect(r.UIntValue == before, "a parameter reads back other than set", FF_GETPARAMETER);
            }
            // The members answered alike.
            const uint32_t first = call(FF_GETPARAMETER, mixedU(i, 0), lane.member[0]).UIntValue;
            for (FFInstanceID m : lane.member)
                expect(call(FF_GETPARAMETER, mixedU(i, 0), m).UIntValue == first, "members disagree", FF_GETPARAMETER);
            lane.slots[i] = first;
        }
    }

    void getParameters() {
        Lane* lane = pickLane();
        if (!lane) return;
        checkSlots(*lane, false);
        const uint32_t index = fuzzIndex(in);
        // Any index at or past the count must fail on every member.
        if (index >= facts().paramCount)
            for (FFInstanceID m : lane->member)
                expect(failed(call(FF_GETPARAMETER, mixedU(index, garbage), m)), "getParameter beyond the count",
                       FF_GETPARAMETER);
    }

    void display() {
        Lane* lane = pickLane();
        if (!lane) return;
        const uint32_t index = fuzzIndex(in);
        for (FFInstanceID m : lane->member) {
            const FFMixed r = call(FF_GETPARAMETERDISPLAY, mixedU(index, garbage), m);
            // Past the count the answer must be FF_FAIL.
            if (index >= facts().paramCount) {
                expect(failed(r), "a display beyond the count", FF_GETPARAMETERDISPLAY);
                continue;
            }
            expect(!failed(r) && r.PointerValue, "no display", FF_GETPARAMETERDISPLAY);
            const char* p = static_cast<const char*>(r.PointerValue);
            size_t n = 0;
            while (n < 16 && p[n]) ++n;
            // The text is 1 to 15 characters, followed by its NUL within 16 bytes.
            expect(n > 0 && n < 16, "a display without its NUL in 16 bytes", FF_GETPARAMETERDISPLAY);
            // Padding is checked from just after the NUL up to byte 16.
            for (size_t i = n + 1; i < 16; ++i) expect(p[i] == ' ', "a display not padded with spaces", FF_GETPARAMETERDISPLAY);
            char want[64];
            const int k = std::snprintf(want, sizeof want, "%f", double(bitsFloat(lane->slots[index])));
            // Only texts that fit in "%f" form are compared. A longer one, such as 1e8 with 16
            // characters, may be in "%e" form, so only its length and padding are checked.
            if (k > 0 && k <= 15) expect(std::strcmp(p, want) == 0, "a display other than the value", FF_GETPARAMETERDISPLAY);
        }
    }

    // The codes that need no instance; the handle is never looked at.
    void queries() {
        const Facts& f = facts();
        // The index is either shaped like a parameter index or small, up to 40, so capability
        // queries cover low indices.
        const uint32_t index = in.ConsumeBool() ? fuzzIndex(in) : in.ConsumeIntegralInRange<uint32_t>(0, 40);
        FFInstanceID handle = nullptr;
        // The handle is null, a made-up address or a live member; no answer may depend on it.
        if (in.ConsumeBool()) handle = lanes.empty() ? reinterpret_cast<FFInstanceID>(uintptr_t(0xDEAD0)) : lanes[0].member[1];
        const FFMixed v = mixedU(index, garbage);
        const uint32_t code = in.PickValueInArray({0u, 1u, 2u, 4u, 5u, 6u, 10u, 13u, 15u});
        const FFMixed r = call(code, v, handle);
        switch (code) {
            case FF_GETINFO:
                expect(r.PointerValue == f.info && std::memcmp(f.info, f.infoBytes, sizeof f.infoBytes) == 0,
                       "info record changed", code);
                break;
            case FF_INITIALISE:
            case FF_DEINITIALISE: expect(r.UIntValue == FF_SUCCESS, "initialise", code); break;
            case FF_GETNUMPARAMETERS: expect(r.UIntValue == f.paramCount, "parameter count changed", code); break;
            case FF_GETPARAMETERNAME:
                if (index < f.paramCount)
                    expect(r.PointerValue == f.namePointers[index] &&
                               std::memcmp(r.PointerValue, f.names[index].data(), 16) == 0,
                           "a parameter name changed", code);
                else
                    expect(failed(r), "a name beyond the count", code);
                break;
            case FF_GETPARAMETERDEFAULT:
                if (index < f.paramCount)
                    expect(r.UIntValue == f.defaults[index], "a default changed", code);
                else
                    expect(failed(r), "a default beyond the count", code);
                break;
            case FF_GETPLUGINCAPS:
                // Indices from 22 on, including huge ones, must answer 0.
                expect(r.UIntValue == (index < 22 ? f.caps[index] : 0u), "capabilities", code);
                break;
            case FF_GETEXTENDEDINFO:
                expect(r.PointerValue == f.extendedInfo &&
                           std::memcmp(f.extendedInfo, f.extendedBytes, sizeof f.extendedBytes) == 0,
                       "extended info record changed", code);
                break;
            case FF_GETPARAMETERTYPE: expect(r.UIntValue == f.paramType, "parameter type changed", code); break;
        }
    }

    // Codes above the highest one offered: FF_FAIL, whatever the instance and value.
    void beyond() {
        uint32_t code = in.PickValueInArray({17u, 18u, 31u, 255u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0u});
        // The 0 entry stands for code 16 when frame sets are not offered, which must fail like any
        // unknown code. When they are offered, it stands for 17 plus any 16-bit value.
        if (code == 0) code = facts().offersFrameSets ? 17u + in.ConsumeIntegral<uint16_t>() : FF_PROCESSFRAMEMULTI;
        Lane* lane = pickLane();
        const FFInstanceID m = lane && in.ConsumeBool() ? lane->member[0] : nullptr;
        const FFMixed r = call(code, mixedU(in.ConsumeIntegral<uint32_t>(), garbage), m);
        // The whole 64-bit answer must equal FF_FAIL, not only its low half.
        expect(bitsOf(r) == FF_FAIL, "a code beyond the highest did not fail", code);
    }

    // Codes that need an instance, with none.
    void withoutInstance() {
        Holdings h;
        // A frozen 16-byte block may be passed as the argument; a call without an instance must
        // not write it.
        Block& frame = h.add(16, 7, true);
        const uint32_t code = in.PickValueInArray({3u, 7u, 8u, 9u, 12u, 14u, 16u});
        const FFMixed r = call(code, in.ConsumeBool() ? mixedP(frame.data) : mixedU(0, 0), nullptr);
        expect(bitsOf(r) == FF_FAIL, "a call without an instance did not fail", code);
        h.expectUnchanged(code, "a call without an instance wrote");
    }

    // Codes that take a record or a frame, given none: FF_FAIL.
    void nullPointers() {
        Lane* lane = pickLane();
        if (!lane) return;
        // Each of these codes takes a pointer, and a null one must fail on every member.
        const uint32_t code = in.PickValueInArray({3u, 8u, 14u, 16u});
        for (FFInstanceID m : lane->member)
            expect(bitsOf(call(code, mixedP(nullptr), m)) == FF_FAIL, "a null record or frame did not fail", code);
        // A refused frame may have clamped the slots, so either value is accepted.
        checkSlots(*lane, false, true);
    }

    // The input and the output frame of one call: apart, one buffer, or
    // overlapping by `shift` bytes either way. The input holds the seed's
    // bytes; an input apart from the output must stay as it was.
    static std::pair<uint8_t*, uint8_t*> framePair(Holdings& h, size_t bytes, uint32_t seed, int layout, size_t shift) {
        // Layout 0: separate buffers, input frozen. Layout 1: one buffer. Layout 2: output starts
        // shift bytes after the input. Layout 3: output starts shift bytes before it. Example:
        // bytes 12, shift 4 give a 16-byte block; in layout 2 the input is 0..11 and the output
        // 4..15. An overlap layout with shift 0 becomes layout 1.
        if (layout >= 2 && shift == 0) layout = 1;
        if (layout == 0) return {h.add(bytes, seed, true).data, h.add(bytes, seed ^ 0xA5u, false).data};
        if (layout == 1) {
            uint8_t* both = h.add(bytes, seed, false).data;
            return {both, both};
        }
        Block& b = h.add(bytes + shift, seed ^ 0x5Au, false);
        uint8_t* input = layout == 2 ? b.data : b.data + shift;
        // The input bytes come from a Block with the same seed, so every layout starts from the
        // same input as processFrame's frame.
        const Block source(bytes, seed);
        if (bytes) std::memcpy(input, source.data, bytes);
        return {input, layout == 2 ? b.data + shift : b.data};
    }

    // The same frame through the three paths, one path per member; the output
    // of processFrameCopy and function code 16 apart from the input, in the
    // same buffer or overlapping it.
    void render() {
        Lane* lane = pickLane();
        if (!lane) return;
        const uint32_t seed = in.ConsumeIntegral<uint32_t>();
        const int turn = in.ConsumeIntegralInRange<int>(0, 2);
        // Now and then the members render on 1, 2 and 3 threads.
        const int threadTurn = in.ConsumeIntegralInRange<int>(0, 11);
        const uint32_t extraInputs = in.ConsumeIntegralInRange<uint32_t>(0, 2);
        const bool data2 = in.ConsumeBool();
        // Separate buffers in 5 of 8 cases; otherwise layouts 1 to 3 equally.
        const int layout = in.ConsumeIntegralInRange<int>(0, 7) < 5 ? 0 : in.ConsumeIntegralInRange<int>(1, 3);
        // The shift lies in [1, bytes - 1], so an overlapping layout always overlaps by at least
        // one byte.
        const size_t shift = lane->bytes > 1 ? in.ConsumeIntegralInRange<size_t>(1, lane->bytes - 1) : 0;
        std::vector<uint8_t> outputs[kLaneSize];
        for (int k = 0; k < kLaneSize; ++k) {
            limitThreads(threadTurn < 3 ? 1 + (k + threadTurn) % 3 : 1);
            // turn rotates the paths over the members, so the generic member 0 is not tied to one
            // path.
            const int path = (k + turn) % 3;
            Holdings h;
            FFMixed r{};
            uint32_t code = 0;
            const uint8_t* result = nullptr;
            // Without frame sets, code 16 is not exercised, and path 2 renders with processFrame.
            if (path == 0 || (path == 2 && !facts().offersFrameSets)) {
                // Without frame sets the third member takes processFrame too.
                code = FF_PROCESSFRAME;
                Block& frame = h.add(lane->bytes, seed, false);
                r = call(code, mixedP(frame.data), lane->member[k]);
                result = frame.data;
            } else if (path == 1) {
                code = FF_PROCESSFRAMECOPY;
                const uint32_t count = 1 + extraInputs;
                const auto [input, output] = framePair(h, lane->bytes, seed, layout, shift);
                Block& frames = h.add(sizeof(void*) * count, 0, false);
                auto** list = reinterpret_cast<void**>(frames.data);
                list[0] = input;
                // Extra input frames are frozen: they may be ignored but never written.
                for (uint32_t i = 1; i < count; ++i) list[i] = h.add(lane->bytes, seed + i, true).data;
                // The pointer array is frozen only after it is filled, so the snapshot holds the
                // final pointers.
                h.freeze(frames);
                ProcessFrameCopyStruct s{count, list, output};
                r = call(code, mixedP(h.record(s, true)), lane->member[k]);
                result = output;
            } else {
                code = FF_PROCESSFRAMEMULTI;
                const auto [input, output] = framePair(h, lane->bytes, seed, layout, shift);
                // An optional 8-byte data2 buffer on the input record, frozen like the other
                // caller inputs.
                void* second = data2 ? h.add(8, 3, true).data : nullptr;
                const int c = lane->channels;
                const int w = int(lane->format.FrameWidth), ht = int(lane->format.FrameHeight);
                FrameData set{};
                set.inCount = 1;
                set.outCount = 1;
                set.in[0] = h.record(FrameImage{kImageKind, c, input, w, ht, second, 0, 0}, true);
                set.out[0] = h.record(FrameImage{kImageKind, c, output, w, ht, nullptr, 0, 0}, true);
                r = call(code, mixedP(h.record(set, true)), lane->member[k]);
                result = output;
            }
            // Every frame here is well-formed, so any refusal or error box is a fault.
            expect(r.UIntValue == FF_SUCCESS, "a well-formed frame was refused", code);
            expect(gBoxes == 0, "an error box for a well-formed frame", code);
            h.expectUnchanged(code, "the caller's input was written");
            outputs[k].assign(result, result + lane->bytes);
        }
        // Restores the single thread set in LLVMFuzzerInitialize for the ops that follow.
        limitThreads(1);
        // All three members must give the same bytes, whatever their path, layout and thread
        // count.
        for (int k = 1; k < kLaneSize; ++k)
            expect(outputs[k] == outputs[0], "the paths, code paths, thread counts or frame layouts gave other bytes", 0);
        checkSlots(*lane, true);
    }

    // processFrameCopy with a record as the bytes make it: any count, null
    // arrays and frames, the output aliasing the input.
    void copyAsGiven() {
        Lane* lane = pickLane();
        if (!lane) return;
        const bool nullRecord = in.ConsumeIntegralInRange<int>(0, 7) == 0;
        const uint32_t count = in.ConsumeIntegralInRange<uint32_t>(0, 17);
        const bool nullArray = in.ConsumeIntegralInRange<int>(0, 5) == 0;
        // Half the time the mask is 0 and no frame is null; otherwise bit i nulls frame i. The
        // count is at most 17, so only the low 17 bits matter.
        const uint64_t nullFrames = in.ConsumeIntegral<uint64_t>() & (in.ConsumeBool() ? 0 : ~uint64_t(0));
        const bool nullOutput = in.ConsumeIntegralInRange<int>(0, 5) == 0;
        const bool aliased = in.ConsumeIntegralInRange<int>(0, 5) == 0;
        const uint32_t seed = in.ConsumeIntegral<uint32_t>();
        uint32_t answers[kLaneSize];
        std::vector<uint8_t> outputs[kLaneSize];
        for (int k = 0; k < kLaneSize; ++k) {
            Holdings h;
            void** frames = nullptr;
            if (!nullArray) {
                Block& array = h.add(sizeof(void*) * count, 0, false);
                frames = reinterpret_cast<void**>(array.data);
                for (uint32_t i = 0; i < count; ++i)
                    frames[i] = (nullFrames >> i) & 1 ? nullptr : h.add(lane->bytes, seed + i, !aliased).data;
                h.freeze(array);
            }
            Block& out = h.add(lane->bytes, seed ^ 0x55u, false);
            const std::vector<uint8_t> outBefore = out.bytes();
            // When aliased and a first frame exists, the output is that frame; otherwise it is the
            // separate out block, or null.
            void* output = nullOutput ? nullptr : (aliased && count > 0 && frames && frames[0]) ? frames[0] : out.data;
            ProcessFrameCopyStruct s{count, frames, output};
            const FFMixed r = call(FF_PROCESSFRAMECOPY, nullRecord ? mixedP(nullptr) : mixedP(h.record(s, true)),
                                   lane->member[k]);
            h.expectUnchanged(FF_PROCESSFRAMECOPY, "processFrameCopy wrote into its input");
            // Only the first frame is required, so null later frames do not make a call malformed.
            const bool wellFormed = !nullRecord && count > 0 && frames && frames[0] && output;
            if (wellFormed) {
                expect(r.UIntValue == FF_SUCCESS, "a well-formed processFrameCopy was refused", FF_PROCESSFRAMECOPY);
                const uint8_t* o = static_cast<const uint8_t*>(output);
                outputs[k].assign(o, o + lane->bytes);
            } else {
                expect(failed(r), "a malformed processFrameCopy succeeded", FF_PROCESSFRAMECOPY);
                // The separate out block must be unchanged after a refusal. When the output
                // aliased frames[0], the out block was not passed at all.
                expect(out.holds(outBefore), "a refused processFrameCopy wrote its output", FF_PROCESSFRAMECOPY);
            }
            answers[k] = r.UIntValue;
        }
        for (int k = 1; k < kLaneSize; ++k)
            expect(answers[k] == answers[0] && outputs[k] == outputs[0], "members disagree", FF_PROCESSFRAMECOPY);
        // Slots must be clamped only when the members rendered; a refusal may or may not have
        // clamped.
        checkSlots(*lane, answers[0] == FF_SUCCESS, true);
    }

    // One image record as the bytes make it, near the lane's format or not.
    struct ImageSpec {
        bool present;
        int32_t kind, channels, width, height;
        bool withData, withData2;
        uint32_t seed;
    };

    ImageSpec fuzzImage(const Lane& lane) {
        ImageSpec s{};
        // An image record is present 7 times in 8.
        s.present = in.ConsumeIntegralInRange<int>(0, 7) != 0;
        const int32_t w = int32_t(lane.format.FrameWidth), h = int32_t(lane.format.FrameHeight);
        // One more and one less, wrapping as the record's int32 would.
        const int32_t w1 = int32_t(lane.format.FrameWidth + 1), w0 = int32_t(lane.format.FrameWidth - 1);
        const int32_t h1 = int32_t(lane.format.FrameHeight + 1), h0 = int32_t(lane.format.FrameHeight - 1);
        // In 3 of 4 cases the channels match the lane. Width and height also match unless a bool
        // picks an edge value.
        const bool exact = in.ConsumeIntegralInRange<int>(0, 3) != 0;
        s.kind = in.ConsumeBool() ? kImageKind : in.PickValueInArray({kEmptyKind, 0, -1, 1000});
        s.channels = exact ? lane.channels : in.PickValueInArray({0, 1, 2, 3, 4, 5, -1, -4, 0x7FFFFFFF});
        s.width = exact || in.ConsumeBool() ? w : in.PickValueInArray({w1, w0, 0, -1, 1, 0x7FFFFFFF, INT32_MIN});
        s.height = exact || in.ConsumeBool() ? h : in.PickValueInArray({h1, h0, 0, -1, 1, 0x7FFFFFFF, INT32_MIN});
        s.withData = in.ConsumeIntegralInRange<int>(0, 5) != 0;
        s.withData2 = in.ConsumeIntegralInRange<int>(0, 3) == 0;
        s.seed = in.ConsumeIntegral<uint32_t>();
        return s;
    }

    // The record's buffer: exactly the bytes it claims, or none where the
    // claim is negative or larger than any frame here.
    static size_t claimedBytes(const ImageSpec& s) {
        // Example: width 5, height 3 and 4 channels claim 60 bytes. A negative claim, or one above
        // kMaxFrameBytes, gets a 0-byte block, so any read of the claimed frame runs past it.
        if (s.width < 0 || s.height < 0 || s.channels < 0) return 0;
        const uint64_t n = uint64_t(s.width) * uint64_t(s.height) * uint64_t(s.channels);
        return n <= kMaxFrameBytes ? size_t(n) : 0;
    }

    // Function code 16 with a frame set as the bytes make it.
    void frameSetAsGiven() {
        Lane* lane = pickLane();
        if (!lane) return;
        const bool nullSet = in.ConsumeIntegralInRange<int>(0, 9) == 0;
        const uint32_t kCounts[] = {0, 1, 1, 1, 2, 3, 16, 17, 0xFFFFFFFFu, 0x80000000u};
        // The counts may exceed the images made; the set's pointers past the made images stay
        // null.
        const uint32_t inCount = in.PickValueInArray(kCounts), outCount = in.PickValueInArray(kCounts);
        const int inImages = in.ConsumeIntegralInRange<int>(0, 3), outImages = in.ConsumeIntegralInRange<int>(0, 3);
        std::vector<ImageSpec> ins, outs;
        // The specs are drawn once, outside the member loop, so all three members get identical
        // sets.
        for (int i = 0; i < inImages; ++i) ins.push_back(fuzzImage(*lane));
        for (int i = 0; i < outImages; ++i) outs.push_back(fuzzImage(*lane));
        uint32_t answers[kLaneSize];
        std::vector<uint8_t> outputs[kLaneSize];
        for (int k = 0; k < kLaneSize; ++k) {
            Holdings h;
            FrameData set{};
            set.inCount = inCount;
            set.outCount = outCount;
            std::vector<std::pair<Block*, std::vector<uint8_t>>> outData;
            // Input buffers are frozen. Output buffers are snapshotted in outData, so a refusal,
            // or a write to any image but image 0, shows.
            auto make = [&](const ImageSpec& s, bool input) -> FrameImage* {
                if (!s.present) return nullptr;
                uint8_t* data = nullptr;
                if (s.withData) {
                    Block& b = h.add(claimedBytes(s), s.seed, input);
                    if (!input) outData.emplace_back(&b, b.bytes());
                    data = b.data;
                }
                void* second = s.withData2 ? h.add(4, s.seed + 1, true).data : nullptr;
                return h.record(FrameImage{s.kind, s.channels, data, s.width, s.height, second, 0, 0}, true);
            };
            for (size_t i = 0; i < ins.size(); ++i) set.in[i] = make(ins[i], true);
            for (size_t i = 0; i < outs.size(); ++i) set.out[i] = make(outs[i], false);
            gBoxes = 0;
            const FFMixed r = call(FF_PROCESSFRAMEMULTI, nullSet ? mixedP(nullptr) : mixedP(h.record(set, true)),
                                   lane->member[k]);
            h.expectUnchanged(FF_PROCESSFRAMEMULTI, "function code 16 wrote into the caller's input or records");
            answers[k] = r.UIntValue;
            if (failed(r)) {
                // A refusal must show a box only when code 16 is offered; otherwise it may fail
                // silently.
                if (facts().offersFrameSets) expect(gBoxes > 0, "a refused frame set without its error box", 16);
                for (const auto& [b, bytes] : outData)
                    expect(b->holds(bytes), "a refused frame set had its output written", FF_PROCESSFRAMEMULTI);
            } else {
                expect(r.UIntValue == FF_SUCCESS && gBoxes == 0, "frame set answer", FF_PROCESSFRAMEMULTI);
                // Only output image 0 is written.
                for (const auto& [b, bytes] : outData)
                    if (b->data != set.out[0]->data)
                        expect(b->holds(bytes), "an output other than image 0 was written", FF_PROCESSFRAMEMULTI);
                const FrameImage* o = set.out[0];
                outputs[k].assign(o->data, o->data + lane->bytes);
            }
        }
        // The members must agree on the answer and, after success, on the bytes of output image 0.
        for (int k = 1; k < kLaneSize; ++k)
            expect(answers[k] == answers[0] && outputs[k] == outputs[0], "members disagree", FF_PROCESSFRAMEMULTI);
        checkSlots(*lane, answers[0] == FF_SUCCESS, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The sink only counts boxes into gBoxes, which call() resets before each call.
    setErrorBoxSink([](const char*, const char*, void*) { ++gBoxes; }, nullptr);
    // Everything runs on one thread except where render() raises the count for a moment.
    limitThreads(1);
    // Learns the plug-in's facts before the first input, so every input is checked against the
    // same facts.
    facts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // A fresh Session for each input; its destructor releases the lanes that are left.
    Session(in).run();
    return 0;
}
