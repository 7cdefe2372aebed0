// vyrhost: a reference FreeFrame host. It loads one plug-in library, prints
// what the plug-in answers, runs a generated test clip or a PNG through an
// instance and writes every output frame as a PNG. It talks to the library
// through plugMain only.
#include <dlfcn.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "freeframe.h"

namespace fs = std::filesystem;
using namespace vyr;

namespace {

// kUsageError covers bad command lines, including a --set name the plug-in does not have.
// kRunError covers plug-in failures and unusable files, and main also returns it for any other
// std::exception.
constexpr int kUsageError = 2;
constexpr int kRunError = 1;
// Caps --size, --shift and the size of an --input PNG. At the largest size a 32-bit frame is 16384
// * 16384 * 4 bytes (1 GiB), so the size_t frame arithmetic in run stays in range.
constexpr uint32_t kMaxSide = 16384;

// Thrown to end the run with a message and an exit code.
struct Failure {
    int exitCode;
    std::string message;
};

// Throwing rather than exiting lets the stack unwind to main, so the Instance and Library
// destructors still deInstantiate, deInitialise and dlclose on the way out.
[[noreturn]] void fail(int exitCode, std::string message) { throw Failure{exitCode, std::move(message)}; }

const char* const kUsage =
    "usage: vyrhost PLUGIN.so [options]\n"
    "\n"
    "Loads a FreeFrame plug-in, prints its identity, capabilities and parameters,\n"
    "and runs a test clip (or a PNG) through one instance, writing each output\n"
    "frame as out/<plugin name>/frame_000.png, frame_001.png, ...\n"
    "\n"
    "  --size WxH        frame size (default 320x240, or the PNG's size with --input)\n"
    "  --depth 24|32     bits per pixel (default 32)\n"
    "  --frames N        number of frames (default 8)\n"
    "  --copy            use processFrameCopy instead of processFrame\n"
    "  --set NAME=VALUE  set a parameter by name before the first frame (repeatable)\n"
    "  --set-at N        set the --set parameters just before frame N instead (frames count from 0)\n"
    "  --input FILE.png  feed this image as every frame instead of the test clip\n"
    "  --shift PX        move the --input image PX pixels right per frame (default 0)\n"
    "  --rgba            lay pixels out as R, G, B (, A) in memory, as Gem hands them,\n"
    "                    instead of B, G, R (, A); PNG files keep their colours\n"
    "  --out DIR         where to write the frames (default out/<plugin name>)\n"
    "  --help            show this text\n"
    "\n"
    "Exit status: 0 success, 1 the plug-in failed or a file could not be used,\n"
    "2 bad command line (including an unknown parameter name).\n";

// The defaults match the usage text. sizeGiven separates the default 320x240 from an explicit
// --size, so the --input PNG's own size is used only when no --size was given.
struct Options {
    std::string plugin;
    uint32_t width = 320, height = 240;
    bool sizeGiven = false;
    int depth = 32;
    long frames = 8;
    bool copy = false;
    std::vector<std::pair<std::string, std::string>> sets;
    // 0 means the --set values are applied right after instantiation. Any other value applies them
    // inside the frame loop, just before that frame.
    long setAt = 0;
    bool rgba = false;
    std::string input;
    long shift = 0;
    std::string outDir;
};

// Rejects empty text, trailing characters (for "12x", end points at 'x'), overflow of long
// (signalled through errno) and anything outside [lo, hi]. strtol still skips leading whitespace.
long parseInt(const std::string& text, const char* what, long lo, long hi) {
    char* end = nullptr;
    // strtol sets errno only on failure, so it is cleared first, or a stale value would reject a
    // good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || v < lo || v > hi)
        fail(kUsageError, std::string("bad ") + what + " '" + text + "' (expected " + std::to_string(lo) + " to " +
                              std::to_string(hi) + ")");
    return v;
}

Options parseArgs(int argc, char** argv) {
    Options o;
    // Arguments are read left to right. A repeated option overwrites the earlier value, except
    // --set, which accumulates.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Advances i past the consumed value so the loop does not read it again as an argument.
        // Fails if the option is the last word.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) fail(kUsageError, a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            // Exits before anything is loaded, so no cleanup is skipped.
            std::exit(0);
        } else if (a == "--size") {
            const std::string s = value();
            // Splits at the first 'x': "320x240" gives "320" and "240". "320x" leaves empty height
            // text, which parseInt rejects.
            const size_t x = s.find('x');
            if (x == std::string::npos) fail(kUsageError, "bad --size '" + s + "' (expected WxH)");
            o.width = uint32_t(parseInt(s.substr(0, x), "width", 1, kMaxSide));
            o.height = uint32_t(parseInt(s.substr(x + 1), "height", 1, kMaxSide));
            o.sizeGiven = true;
        } else if (a == "--depth") {
            const std::string d = value();
            if (d != "24" && d != "32") fail(kUsageError, "bad --depth '" + d + "' (expected 24 or 32)");
            o.depth = d == "24" ? 24 : 32;
        } else if (a == "--frames") {
            o.frames = parseInt(value(), "--frames", 0, 100000);
        } else if (a == "--copy") {
            o.copy = true;
        } else if (a == "--set") {
            const std::string s = value();
            // Splits at the last '=': "a=b=0.5" gives the name "a=b" and the value "0.5", so names
            // may contain '=' but values may not.
            const size_t eq = s.rfind('=');
            if (eq == std::string::npos) fail(kUsageError, "bad --set '" + s + "' (expected NAME=VALUE)");
            o.sets.emplace_back(s.substr(0, eq), s.substr(eq + 1));
        } else if (a == "--set-at") {
            o.setAt = parseInt(value(), "--set-at", 0, 100000);
        } else if (a == "--rgba") {
            o.rgba = true;
        } else if (a == "--input") {
            o.input = value();
        } else if (a == "--shift") {
            o.shift = parseInt(value(), "--shift", -int(kMaxSide), kMaxSide);
        } else if (a == "--out") {
            o.outDir = value();
        } else if (a.size() > 1 && a[0] == '-') {
            fail(kUsageError, "unknown option " + a + " (see --help)");
        } else if (o.plugin.empty()) {
            o.plugin = a;
        } else {
            fail(kUsageError, "more than one plug-in given: " + a);
        }
    }
    if (o.plugin.empty()) fail(kUsageError, "no plug-in given (see --help)");
    // --set-at 0 is always accepted, even with --frames 0. A nonzero frame must exist, or the
    // values would never be set: --frames 8 --set-at 8 is refused.
    if (o.setAt > 0 && o.setAt >= o.frames) fail(kUsageError, "--set-at must name one of the --frames frames");
    return o;
}

// A text from a fixed field that need not be NUL-terminated.
std::string fieldText(const char* p, size_t n) {
    std::string s;
    // Stops at the first NUL or after n bytes, whichever comes first, so a 16-byte name that fills
    // its field is never read past its end.
    for (size_t i = 0; i < n && p[i]; ++i) s += p[i];
    return s;
}

// ---- the plug-in, through plugMain only ----

using PlugMainFn = FFMixed (*)(uint32_t, FFMixed, FFInstanceID);

// PointerValue is cleared before UIntValue is written, so no bytes are left uninitialised when the
// two members share storage.
FFMixed mixedU(uint32_t u) {
    FFMixed m;
    m.PointerValue = nullptr;
    m.UIntValue = u;
    return m;
}

// The const_cast only satisfies the field type. The pointers passed here are host-owned structs
// and frame buffers.
FFMixed mixedP(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}

class Library {
public:
    explicit Library(const std::string& path) {
        // dlopen looks up a bare file name in the library path; a path finds the file itself.
        const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
        // RTLD_NOW resolves every symbol at load, so unresolved symbols fail here rather than
        // mid-run. RTLD_LOCAL keeps the plug-in's symbols out of the global namespace.
        fHandle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!fHandle) fail(kRunError, std::string("cannot load plug-in: ") + dlerror());
        fPlugMain = reinterpret_cast<PlugMainFn>(dlsym(fHandle, "plugMain"));
        if (!fPlugMain) {
            // The constructor has not finished, so ~Library will not run; the handle must be
            // closed by hand before throwing.
            dlclose(fHandle);
            fail(kRunError, path + " has no plugMain export");
        }
        // FF_INITIALISE is sent before any other call, and ~Library pairs it with FF_DEINITIALISE.
        if (call(FF_INITIALISE, mixedU(0)).UIntValue == FF_FAIL) {
            dlclose(fHandle);
            fail(kRunError, "initialise failed (plug-in answered FF_FAIL)");
        }
    }
    // Runs on a normal return and during unwinding. A failure only warns, because throwing from a
    // destructor during unwinding would terminate the program.
    ~Library() {
        if (call(FF_DEINITIALISE, mixedU(0)).UIntValue == FF_FAIL)
            std::fprintf(stderr, "vyrhost: warning: deInitialise failed\n");
        dlclose(fHandle);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // Leaves the answer unchecked. It is used where FF_FAIL is tolerated or printed, such as
    // capabilities and parameter defaults.
    FFMixed call(uint32_t code, FFMixed value, FFInstanceID instance = nullptr) const {
        return fPlugMain(code, value, instance);
    }
    // A call whose FF_FAIL answer ends the run.
    FFMixed expect(uint32_t code, FFMixed value, FFInstanceID instance, const std::string& what) const {
        const FFMixed r = call(code, value, instance);
        // FF_FAIL is compared through UIntValue even for calls that answer a pointer.
        if (r.UIntValue == FF_FAIL) fail(kRunError, what + " failed (plug-in answered FF_FAIL)");
        return r;
    }
    // A call that must answer a pointer.
    const void* expectPointer(uint32_t code, FFMixed value, FFInstanceID instance, const std::string& what) const {
        // A pointer answer must pass two checks: it must not be FF_FAIL, and it must not be null.
        const void* p = expect(code, value, instance, what).PointerValue;
        if (!p) fail(kRunError, what + " answered a null pointer");
        return p;
    }

private:
    void* fHandle = nullptr;
    PlugMainFn fPlugMain = nullptr;
};

// An instance that is deInstantiated on every way out.
class Instance {
public:
    // Holds lib by reference, so the Library must outlive the Instance. run declares lib before
    // inst, so it is destroyed after.
    Instance(const Library& lib, uint32_t width, uint32_t height, int depth) : fLib(lib) {
        VideoInfoStruct vi{width, height, depth == 24 ? uint32_t(FF_DEPTH_24) : uint32_t(FF_DEPTH_32), 1};
        const FFMixed r = lib.call(FF_INSTANTIATE, mixedP(&vi));
        // An FF_FAIL answer and a null id are both refused. The throw leaves the object
        // unconstructed, so its destructor never runs for a failed instantiation.
        if (r.UIntValue == FF_FAIL || !r.PointerValue)
            fail(kRunError, "instantiate failed for " + std::to_string(width) + "x" + std::to_string(height) + " at " +
                                std::to_string(depth) + " bits");
        fId = r.PointerValue;
    }
    ~Instance() {
        // A null fId means release() already ran, so there is nothing left to deInstantiate.
        if (fId && fLib.call(FF_DEINSTANTIATE, mixedU(0), fId).UIntValue == FF_FAIL)
            std::fprintf(stderr, "vyrhost: warning: deInstantiate failed\n");
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    FFInstanceID id() const { return fId; }
    void release() {
        // fId is nulled before the call, so if expect throws on FF_FAIL, the destructor does not
        // send a second deInstantiate for the same id.
        FFInstanceID id = std::exchange(fId, nullptr);
        fLib.expect(FF_DEINSTANTIATE, mixedU(0), id, "deInstantiate");
    }

private:
    const Library& fLib;
    FFInstanceID fId = nullptr;
};

// Only the first 16 of the 22 entries are written; the rest are null pointers. printIdentity
// prints "-" for both null and empty names.
constexpr const char* kCapNames[22] = {
    "16-bit video", "24-bit video", "32-bit video", "processFrameCopy", "", "", "", "", "", "",
    "minimum input frames", "maximum input frames", "", "", "", "copy or in place",
};

void printIdentity(const Library& lib, const PlugInfoStruct& info) {
    const auto& ext = *static_cast<const PlugExtendedInfoStruct*>(
        lib.expectPointer(FF_GETEXTENDEDINFO, mixedU(0), nullptr, "getExtendedInfo"));
    std::printf("Unique ID    %s\n", fieldText(info.PluginUniqueID, 4).c_str());
    std::printf("Name         %s\n", fieldText(info.PluginName, 16).c_str());
    std::printf("API version  %u.%u\n", info.APIMajorVersion, info.APIMinorVersion);
    // Every type other than FF_EFFECT is printed as "source".
    std::printf("Type         %u (%s)\n", info.PluginType, info.PluginType == FF_EFFECT ? "effect" : "source");
    std::printf("Version      %u.%u\n", ext.PluginMajorVersion, ext.PluginMinorVersion);
    std::printf("Description  %s\n", ext.Description ? ext.Description : "(none)");
    std::printf("About        %s\n", ext.About ? ext.About : "(none)");
    std::printf("Capabilities\n");
    // Every index from 0 to 21 is queried with call, not expect, so an FF_FAIL answer is printed
    // as its number instead of ending the run.
    for (uint32_t i = 0; i < 22; ++i) {
        const uint32_t v = lib.call(FF_GETPLUGINCAPS, mixedU(i)).UIntValue;
        const char* name = kCapNames[i] && *kCapNames[i] ? kCapNames[i] : "-";
        std::printf("  %2u  %-22s %u\n", i, name, v);
    }
}

struct Param {
    std::string name;
    float defaultValue;
};

std::vector<Param> queryParams(const Library& lib) {
    const uint32_t count = lib.expect(FF_GETNUMPARAMETERS, mixedU(0), nullptr, "getNumParameters").UIntValue;
    // Refuses implausible counts before the loop that asks for each parameter's name.
    if (count > 1000) fail(kRunError, "getNumParameters answered " + std::to_string(count));
    std::vector<Param> params;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string what = "parameter " + std::to_string(i);
        const auto* name = static_cast<const char*>(lib.expectPointer(FF_GETPARAMETERNAME, mixedU(i), nullptr,
                                                                      "getParameterName of " + what));
        // The default is read as FloatValue with no FF_FAIL check.
        const float def = lib.call(FF_GETPARAMETERDEFAULT, mixedU(i)).FloatValue;
        // Names are cut to 16 characters. --set names are matched against this cut text.
        params.push_back({fieldText(name, 16), def});
    }
    return params;
}

void setParams(const Library& lib, const Instance& inst, const std::vector<Param>& params, const Options& o) {
    // Applied in command-line order, so a name given twice ends at its last value.
    for (const auto& [name, text] : o.sets) {
        uint32_t index = 0;
        while (index < params.size() && params[index].name != name) ++index;
        if (index == params.size()) fail(kUsageError, "the plug-in has no parameter named \"" + name + "\"");
        char* end = nullptr;
        // strtof accepts forms such as "0.5", "1e-1" or "inf". Only empty text and trailing
        // characters are refused; the value is not range-checked.
        const float v = std::strtof(text.c_str(), &end);
        if (text.empty() || *end) fail(kUsageError, "bad value '" + text + "' for \"" + name + "\"");
        SetParameterStruct sp{};
        sp.ParameterNumber = index;
        sp.NewParameterValue.FloatValue = v;
        lib.expect(FF_SETPARAMETER, mixedP(&sp), inst.id(), "setParameter of \"" + name + "\"");
    }
}

// Display texts are asked of the instance after any --set-at 0 values, so they show those values.
void printParams(const Library& lib, const Instance& inst, const std::vector<Param>& params) {
    std::printf("Parameters (%zu)\n", params.size());
    for (uint32_t i = 0; i < params.size(); ++i) {
        const auto* display = static_cast<const char*>(lib.expectPointer(
            FF_GETPARAMETERDISPLAY, mixedU(i), inst.id(), "getParameterDisplay of \"" + params[i].name + "\""));
        std::string shown = fieldText(display, 16);
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        std::printf("  %2u  %-16s default %-10g display %s\n", i, params[i].name.c_str(), params[i].defaultValue,
                    shown.c_str());
    }
}

// ---- frames ----

// The byte order of a pixel in memory: B, G, R (, A), as the plug-ins read it,
// or R, G, B (, A), as Gem hands its frames over.
struct ByteOrder {
    bool rgba = false;

    // Only blue and red swap places. Green stays at byte 1 and alpha at byte 3 in both orders.
    int blue() const { return rgba ? 2 : 0; }
    int red() const { return rgba ? 0 : 2; }
    // bpp 4 selects a format with alpha; any other bpp selects the three-byte format.
    png_uint_32 pngFormat(int bpp) const {
        if (bpp == 4) return rgba ? PNG_FORMAT_RGBA : PNG_FORMAT_BGRA;
        return rgba ? PNG_FORMAT_RGB : PNG_FORMAT_BGR;
    }
};

struct Image {
    uint32_t width = 0, height = 0;
    // Always 4 bytes per pixel whatever --depth is. imageFrame copies only the first bpp bytes of
    // each pixel.
    std::vector<uint8_t> pixels;  // 4 bytes per pixel, in the run's byte order
};

Image readPng(const std::string& path, ByteOrder order) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) fail(kRunError, path + ": " + png.message);
    // Images over the cap are refused after only the header has been read. The png_image is freed
    // first, because no finish_read call will free it.
    if (png.width > kMaxSide || png.height > kMaxSide) {
        png_image_free(&png);
        fail(kRunError, path + ": image larger than " + std::to_string(kMaxSide) + " pixels a side");
    }
    png.format = order.pngFormat(4);
    // PNG_IMAGE_SIZE is taken after the format is set, so the buffer is width * height * 4 bytes.
    // Stride 0 means the rows are tightly packed.
    Image img{png.width, png.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
    if (!png_image_finish_read(&png, nullptr, img.pixels.data(), 0, nullptr))
        fail(kRunError, path + ": " + png.message);
    return img;
}

void writePng(const fs::path& path, const uint8_t* data, uint32_t width, uint32_t height, int bpp, ByteOrder order) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = order.pngFormat(bpp);
    // Stride 0 means the frame rows are packed at width * bpp bytes, exactly as run lays them out.
    if (!png_image_write_to_file(&png, path.c_str(), 0, data, 0, nullptr))
        fail(kRunError, path.string() + ": " + png.message);
}

// The image scaled to the frame size (nearest neighbour), moved dx pixels
// right with wrap-around.
void imageFrame(const Image& img, long dx, uint32_t w, uint32_t h, int bpp, uint8_t* out) {
    // Brings any dx into [0, w): dx = -5 with w = 320 gives -5 % 320 = -5, then (-5 + 320) % 320 =
    // 315.
    const long shift = ((dx % long(w)) + long(w)) % long(w);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Output column x samples shifted column x - shift, scaled from [0, w) to [0,
            // img.width). With shift 315 and w 320, x = 0 reads column 5 of a 320-wide image.
            const uint32_t sx = uint32_t(uint64_t((x + w - uint32_t(shift)) % w) * img.width / w);
            const uint32_t sy = uint32_t(uint64_t(y) * img.height / h);
            const uint8_t* s = &img.pixels[(size_t(sy) * img.width + sx) * 4];
            // Copies bpp bytes, so at 24 bits the image's alpha byte is dropped.
            std::memcpy(out + (size_t(y) * w + x) * bpp, s, size_t(bpp));
        }
}

// Clamps to [0, 255], then rounds half away from zero: 127.5 gives 128, 300 gives 255, -3 gives 0.
uint8_t toByte(double v) { return uint8_t(std::lround(std::fmin(255.0, std::fmax(0.0, v)))); }

// Frame t of the test clip: a dim gradient, three mid-bright bars sliding
// right, and a bright disc circling the centre. Alpha runs as a ramp that
// moves with time and is opaque on the disc.
void clipFrame(long t, uint32_t w, uint32_t h, int bpp, ByteOrder order, uint8_t* out) {
    // The disc centre circles the frame centre at 0.3 of the width and height, advancing 0.45
    // radians per frame.
    const double cx = w * (0.5 + 0.3 * std::cos(t * 0.45)), cy = h * (0.5 + 0.3 * std::sin(t * 0.45));
    const double radius = std::fmax(2.0, std::fmin(w, h) / 6.0);
    // For w = 320, bars are 20 pixels wide and start every 106 pixels. The max(1u, ...) terms keep
    // both nonzero for narrow frames, so the modulo below never divides by zero.
    const uint32_t barWidth = std::max(1u, w / 16), barStep = std::max(1u, w / 3);
    // Bars move w / 24 pixels per frame: 13 pixels at w = 320.
    const uint64_t barShift = uint64_t(t) * std::max(1u, w / 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            double b = 90 - 50 * fx, g = 20 + 70 * fy, r = 30 + 60 * fx;
            // Adding 4w keeps the unsigned sum above barShift % w, so it never wraps before the
            // modulo.
            if ((x + uint64_t(w) * 4 - barShift % w) % barStep < barWidth) b = 40, g = 170, r = 210;
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Coverage is 1 more than a pixel inside the radius, 0 outside it, and linear in
            // between.
            const double disc = std::fmin(1.0, std::fmax(0.0, radius - d));  // one pixel of soft edge
            uint8_t* p = out + (size_t(y) * w + x) * bpp;
            p[order.blue()] = toByte(b + (245 - b) * disc);
            p[1] = toByte(g + (250 - g) * disc);
            p[order.red()] = toByte(r + (255 - r) * disc);
            if (bpp == 4) {
                // A triangle wave in fx + t/16 with period 2. fabs(fmod(...) - 1) stays within [0,
                // 1], so the ramp runs from 96 to 255.
                const double ramp = 96 + 159 * std::fabs(std::fmod(fx + t / 16.0, 2.0) - 1.0);
                p[3] = toByte(ramp + (255 - ramp) * disc);
            }
        }
}

// Slashes, backslashes and control characters become '_', and "", "." and ".." become "plugin", so
// the default output path stays a single directory under out.
std::string dirName(std::string name) {
    for (char& c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) c = '_';
    return name.empty() || name == "." || name == ".." ? "plugin" : name;
}

int run(const Options& opt) {
    const ByteOrder order{opt.rgba};
    Image input;
    uint32_t w = opt.width, h = opt.height;
    // The PNG is read before the plug-in is loaded, so a bad file fails without touching the
    // plug-in.
    if (!opt.input.empty()) {
        input = readPng(opt.input, order);
        if (!opt.sizeGiven) w = input.width, h = input.height;
    }
    const int bpp = opt.depth / 8;

    // Declared before inst so the Library outlives the Instance that refers to it.
    Library lib(opt.plugin);
    const auto& info =
        *static_cast<const PlugInfoStruct*>(lib.expectPointer(FF_GETINFO, mixedU(0), nullptr, "getInfo"));
    const std::string name = fieldText(info.PluginName, 16);
    std::printf("Plug-in      %s\n", opt.plugin.c_str());
    printIdentity(lib, info);
    const std::vector<Param> params = queryParams(lib);

    // The instance is created at the final frame size, which may come from the PNG.
    Instance inst(lib, w, h, opt.depth);
    if (opt.setAt == 0) setParams(lib, inst, params, opt);
    printParams(lib, inst, params);

    const fs::path outDir = opt.outDir.empty() ? fs::path("out") / dirName(name) : fs::path(opt.outDir);
    std::error_code ec;
    // The error_code overload turns a failure into a Failure with kRunError instead of a
    // filesystem exception.
    fs::create_directories(outDir, ec);
    if (ec) fail(kRunError, "cannot create " + outDir.string() + ": " + ec.message());

    const size_t frameBytes = size_t(w) * h * bpp;
    std::vector<uint8_t> source(frameBytes), frame(frameBytes);
    const char* call = opt.copy ? "processFrameCopy" : "processFrame";
    std::printf("Running %ld frames of %ux%u at %d bits through %s into %s\n", opt.frames, w, h, opt.depth, call,
                outDir.string().c_str());
    for (long t = 0; t < opt.frames; ++t) {
        // t > 0 because --set-at 0 was already applied before printParams.
        if (t > 0 && t == opt.setAt) setParams(lib, inst, params, opt);
        if (opt.input.empty())
            clipFrame(t, w, h, bpp, order, source.data());
        else
            imageFrame(input, t * opt.shift, w, h, bpp, source.data());
        const std::string what = std::string(call) + " of frame " + std::to_string(t);
        // processFrameCopy reads source and writes frame. In-place mode first copies source into
        // frame, and the plug-in then rewrites frame.
        if (opt.copy) {
            void* inputs[1] = {source.data()};
            ProcessFrameCopyStruct pc{1, inputs, frame.data()};
            lib.expect(FF_PROCESSFRAMECOPY, mixedP(&pc), inst.id(), what);
        } else {
            std::memcpy(frame.data(), source.data(), frameBytes);
            lib.expect(FF_PROCESSFRAME, mixedP(frame.data()), inst.id(), what);
        }
        char file[32];
        // t stays below 100000, so the name is at most "frame_99999.png", 15 characters plus the
        // NUL, which fits in 32.
        std::snprintf(file, sizeof file, "frame_%03ld.png", t);
        writePng(outDir / file, frame.data(), w, h, bpp, order);
    }
    // An explicit release makes a failing deInstantiate end the run with kRunError, where the
    // destructor would only warn.
    inst.release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parseArgs(argc, argv));
    } catch (const Failure& f) {
        // stdout is flushed first so that everything printed so far appears before the error on a
        // shared terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "vyrhost: error: %s\n", f.message.c_str());
        return f.exitCode;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "vyrhost: error: %s\n", e.what());
        return kRunError;
    }
}
