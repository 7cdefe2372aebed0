// The colour-key aura plug-ins through their built libraries and plugMain only.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "caller_frame_set.h"
#include "descriptor_check.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

const std::vector<ParamRow> kHalo1Params = {
    {"Glow Fine", 0.0f},  {"Glow Coarse", 0.15f}, {"Glow Mul", 0.15f},   {"Bkgr Red", 0.0f},
    {"Bkgr Green", 0.0f}, {"Bkgr Blue", 0.0f},    {"Bkgr Similarity", 0.1f}, {"Glow Red", 1.0f},
    {"Glow Green", 0.9f}, {"Glow Blue", 0.45f},   {"BkgrBlendIn", 0.0f},
};

std::vector<ParamRow> halo2Params() {
    std::vector<ParamRow> rows = kHalo1Params;
    rows.push_back({"Feedback", 0.2f});
    return rows;
}

TEST(InterfaceAura, Descriptors) {
    const ExpectedDescriptor plugins[] = {
        {"VyrHalo1", "zq29", 892, "Make space within a color-range show a glowing aura around it", kHalo1Params},
        {"VyrHalo2", "zq2a", 919, "Make space within a color-range show a glowing aura around it, variation 2",
         halo2Params()},
        {"VyrHalo3", "zq2i", 890, "Make space within a color-range show a glowing aura around it, variation 3",
         {{"Glow 1 Adjust", 0.14f}, {"Glow 2 Adjust", 0.18f}, {"Bkgr Red", 0.0f}, {"Bkgr Green", 0.0f},
          {"Bkgr Blue", 0.0f}, {"Bkgr Similarity", 0.1f}, {"Glow 1 Red", 1.0f}, {"Glow 1 Green", 0.9f},
          {"Glow 1 Blue", 0.45f}, {"Glow 2 Red", 0.2f}, {"Glow 2 Green", 0.2f}, {"Glow 2 Blue", 1.0f}}},
    };
    for (const ExpectedDescriptor& e : plugins) {
        SCOPED_TRACE(e.name);
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        expectDescriptor(p, e);
    }
}

// A w x h frame: `object` wherever isObject(x, y), else `background`; ch bytes a pixel.
Bytes scene(int w, int h, int ch, Bytes background, Bytes object, const std::function<bool(int, int)>& isObject) {
    background.resize(size_t(ch));
    object.resize(size_t(ch));
    Bytes f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Bytes& p = isObject(x, y) ? object : background;
            f.insert(f.end(), p.begin(), p.end());
        }
    return f;
}

Bytes pixelAt(const Bytes& frame, int w, int ch, int x, int y) {
    const auto at = frame.begin() + long((size_t(y) * size_t(w) + size_t(x)) * size_t(ch));
    return Bytes(at, at + ch);
}

Bytes firstBytes(Bytes pixel, int ch) {
    pixel.resize(size_t(ch));
    return pixel;
}

uint32_t depthOf(int ch) { return ch == 4 ? FF_DEPTH_32 : FF_DEPTH_24; }

// An instance with parameters set by index, released at the end.
struct Instance {
    Instance(const LoadedPlugin& plugin, int w, int h, int ch, std::initializer_list<std::pair<uint32_t, float>> params)
        : p(plugin), id(plugin.instantiate(uint32_t(w), uint32_t(h), depthOf(ch))) {
        EXPECT_NE(id, nullptr);
        for (auto [index, value] : params) EXPECT_EQ(p.setParameter(id, index, value), FF_SUCCESS);
    }
    ~Instance() { EXPECT_EQ(p.deInstantiate(id), FF_SUCCESS); }
    Bytes run(Bytes frame) const {
        EXPECT_EQ(p.processFrame(id, frame), FF_SUCCESS);
        return frame;
    }
    void set(uint32_t index, float value) const { EXPECT_EQ(p.setParameter(id, index, value), FF_SUCCESS); }

    const LoadedPlugin& p;
    FFInstanceID id;
};

// VyrHalo1's and VyrHalo2's parameter indices.
enum : uint32_t { kGlowFine, kGlowCoarse, kGlowMul, kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity, kGlowRed,
                  kGlowGreen, kGlowBlue, kBkgrBlendIn, kFeedback };

// r 2 (256 * 2.5 / 256 truncated), "Glow Mul" 1.0 and a white glow: a glow byte
// of 9 shows as level 144 and colour 143.
const std::initializer_list<std::pair<uint32_t, float>> kRadiusTwoWhite = {
    {kGlowCoarse, 2.5f / 256}, {kGlowMul, 1.0f}, {kGlowRed, 1.0f}, {kGlowGreen, 1.0f}, {kGlowBlue, 1.0f}};

// One object pixel, r 2: 50 along its row, 9 down the columns of those five
// positions, so a 5 x 5 box of glow around it and black beyond.
TEST(InterfaceAura, Halo1SingleObjectPixel) {
    LoadedPlugin p("VyrHalo1");
    ASSERT_TRUE(p.ok()) << dlerror();
    for (int ch : {3, 4}) {
        Instance inst(p, 9, 7, ch, kRadiusTwoWhite);
        const auto centre = [](int x, int y) { return x == 4 && y == 3; };
        const Bytes out = inst.run(scene(9, 7, ch, {0, 0, 0, 100}, {255, 255, 255, 100}, centre));
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool box = x >= 2 && x <= 6 && y >= 1 && y <= 5;
                const Bytes expected = centre(x, y) ? Bytes{255, 255, 255, 100}
                                       : box       ? Bytes{143, 143, 143, 244}
                                                   : Bytes{0, 0, 0, 100};
                EXPECT_EQ(pixelAt(out, 9, ch, x, y), firstBytes(expected, ch)) << x << "," << y;
            }
    }
}

// A line no longer than r + 1 gives every position one value: on a 3 x 1
// frame with r 2, both space pixels beside the object glow alike; on 4 x 1
// the fourth pixel lies beyond the window and stays black.
TEST(InterfaceAura, Halo1ShortLine) {
    LoadedPlugin p("VyrHalo1");
    ASSERT_TRUE(p.ok()) << dlerror();
    const Bytes glow{143, 143, 143, 144}, black{0, 0, 0, 0}, object{200, 200, 200, 0};
    for (int w : {3, 4}) {
        Instance inst(p, w, 1, 4, kRadiusTwoWhite);
        const Bytes out = inst.run(scene(w, 1, 4, black, object, [](int x, int) { return x == 0; }));
        Bytes expected = object;
        for (int x = 1; x < w; ++x) {
            const Bytes& p = x < 3 ? glow : black;
            expected.insert(expected.end(), p.begin(), p.end());
        }
        EXPECT_EQ(out, expected) << w << " pixels";
    }
}

// Threshold 0: only the key colour itself is space (black with "Glow Mul" 0);
// threshold 128 about grey 127: every pixel is space.
TEST(InterfaceAura, Halo1Thresholds) {
    LoadedPlugin p("VyrHalo1");
    ASSERT_TRUE(p.ok()) << dlerror();
    const Bytes in{10, 20, 30, 11, 20, 30, 10, 20, 30, 10, 21, 30, 255, 255, 255};
    {
        Instance inst(p, 5, 1, 3,
                      {{kBkgrBlue, 10.5f / 255}, {kBkgrGreen, 20.5f / 255}, {kBkgrRed, 30.5f / 255},
                       {kBkgrSimilarity, 0.0f}, {kGlowMul, 0.0f}});
        EXPECT_EQ(inst.run(in), Bytes({0, 0, 0, 11, 20, 30, 0, 0, 0, 10, 21, 30, 255, 255, 255}));
    }
    {
        const float grey = 127.5f / 255;
        Instance inst(p, 5, 1, 3, {{kBkgrBlue, grey}, {kBkgrGreen, grey}, {kBkgrRed, grey}, {kBkgrSimilarity, 1.0f}});
        EXPECT_EQ(inst.run(in), Bytes(15, 0));
    }
}

// In place: one buffer as input and output image of a caller's frame set
// renders as two buffers do.
TEST(InterfaceAura, Halo1InPlaceFrameSet) {
    LoadedPlugin p("VyrHalo1");
    ASSERT_TRUE(p.ok()) << dlerror();
    Instance inst(p, 21, 9, 4, {{kGlowMul, 0.5f}});
    CallerFrameSet apart(21, 9, 4), inPlace(21, 9, 4);
    inPlace.outRecord.data = inPlace.in.data();
    EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &apart.set, inst.id), FF_SUCCESS);
    EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &inPlace.set, inst.id), FF_SUCCESS);
    EXPECT_EQ(inPlace.in, apart.out);
}

// Defaults (feedback 51): grey 200 objects mixed with the black history give
// 160; then an all-space black frame over the history 200 gives 8 with over
// (24 bits) and 40 with plus (32 bits). "Feedback" 1.0 then shows the colours
// of the input before, and the alpha of the aura image.
TEST(InterfaceAura, Halo2MixesThePreviousInput) {
    LoadedPlugin p("VyrHalo2");
    ASSERT_TRUE(p.ok()) << dlerror();
    for (int ch : {3, 4}) {
        const auto greys = [ch](uint8_t v, uint8_t a) {
            return scene(4, 3, ch, {v, v, v, a}, {}, [](int, int) { return false; });
        };
        Instance inst(p, 4, 3, ch, {});
        EXPECT_EQ(inst.run(greys(200, 99)), greys(160, 99));
        EXPECT_EQ(inst.run(greys(0, 50)), greys(ch == 4 ? 40 : 8, 50));
        inst.set(kFeedback, 1.0f);
        EXPECT_EQ(inst.run(greys(230, 7)), greys(0, 7));
        EXPECT_EQ(inst.run(greys(5, 8)), greys(230, 8));
    }
}

// The history is the raw input of a frame, also when a caller's frame set
// renders in place over it.
TEST(InterfaceAura, Halo2HistoryIsTheRawInput) {
    LoadedPlugin p("VyrHalo2");
    ASSERT_TRUE(p.ok()) << dlerror();
    Instance inst(p, 21, 9, 3, {{kFeedback, 0.0f}, {kGlowMul, 1.0f}, {kBkgrBlendIn, 1.0f}});
    CallerFrameSet inPlace(21, 9, 3);
    inPlace.outRecord.data = inPlace.in.data();
    const Bytes raw = inPlace.in;
    EXPECT_EQ(p.callP(FF_PROCESSFRAMEMULTI, &inPlace.set, inst.id), FF_SUCCESS);
    EXPECT_NE(inPlace.in, raw);
    inst.set(kFeedback, 1.0f);
    EXPECT_EQ(inst.run(Bytes(raw.size(), 0)), raw);  // all space and black: the history's colours alone
}

// A NaN "Bkgr Similarity" keys no pixel as space, not even one of the key
// colour: every pixel is an object, as under a key that no pixel matches
// (white, similarity 0, over a frame without white). VyrHalo1 (blend-in 0)
// and VyrHalo3 then give their input back.
TEST(InterfaceAura, NanSimilarityKeysEveryPixelAsObject) {
    struct Case {
        const char* plugin;
        uint32_t firstKey, similarity;  // "Bkgr Red", "Green", "Blue" follow the first
        bool inputBack;
    } cases[] = {{"VyrHalo1", 3, 6, true}, {"VyrHalo2", 3, 6, false}, {"VyrHalo3", 2, 5, true}};
    for (const Case& c : cases) {
        LoadedPlugin p(c.plugin);
        ASSERT_TRUE(p.ok()) << dlerror();
        for (int ch : {3, 4}) {
            SCOPED_TRACE(std::string(c.plugin) + ", " + std::to_string(ch) + " bytes");
            Instance nan(p, 37, 11, ch, {{c.similarity, std::nanf("")}});
            Instance noMatch(p, 37, 11, ch,
                             {{c.firstKey, 1.0f}, {c.firstKey + 1, 1.0f}, {c.firstKey + 2, 1.0f}, {c.similarity, 0.0f}});
            for (int t = 0; t < 3; ++t) {
                // A third black (the default key colour), the rest never white.
                Bytes in(37 * 11 * size_t(ch), 0);
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = (i / size_t(ch)) % 37 % 3 == 0 ? 0 : uint8_t((i * 37 + size_t(t) * 11) % 255);
                const Bytes out = nan.run(in);
                EXPECT_EQ(out, noMatch.run(in)) << "frame " << t;
                if (c.inputBack) {
                    EXPECT_EQ(out, in) << "frame " << t;
                }
            }
        }
    }
}

// VyrHalo3 with its defaults beside a large object: both levels full, aura
// 1's colour and full alpha; further off aura 1 thins over aura 2; out of
// reach black with the input's alpha; the object copied.
TEST(InterfaceAura, Halo3TwoAurasBesideALargeObject) {
    LoadedPlugin p("VyrHalo3");
    ASSERT_TRUE(p.ok()) << dlerror();
    for (int ch : {3, 4}) {
        Instance inst(p, 120, 100, ch, {});
        const Bytes object{90, 80, 70, 10};
        const Bytes out = inst.run(scene(120, 100, ch, {0, 0, 0, 10}, object, [](int x, int) { return x < 60; }));
        EXPECT_EQ(pixelAt(out, 120, ch, 60, 50), firstBytes({113, 228, 254, 255}, ch));
        EXPECT_EQ(pixelAt(out, 120, ch, 70, 50), firstBytes({125, 146, 161, 235}, ch));
        EXPECT_EQ(pixelAt(out, 120, ch, 119, 50), firstBytes({0, 0, 0, 10}, ch));
        EXPECT_EQ(pixelAt(out, 120, ch, 59, 50), firstBytes(object, ch));
    }
}

}  // namespace
}  // namespace vyr::test
