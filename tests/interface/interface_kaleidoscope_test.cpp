// The ring-tile plug-ins through their built libraries: every output pixel
// names the input pixel it shows, since the input frame spells out each
// pixel's own coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "descriptor_check.h"
#include "forked_child.h"
#include "plugin_host.h"

namespace vyr::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Point {
    int x, y;
    bool operator==(const Point&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Point& p) { return os << "(" << p.x << ", " << p.y << ")"; }

// B and G hold the low bytes of x and y, R their high nibbles, A a mix of both.
Bytes coordinateFrame(int w, int h, int c) {
    Bytes f(size_t(w) * h * c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &f[(size_t(y) * w + x) * c];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x >> 8) | (y >> 8) << 4);
            if (c == 4) p[3] = uint8_t(x * 7 + y * 13);
        }
    return f;
}

Point coordinatesIn(const uint8_t* p) { return {p[0] | (p[2] & 15) << 8, p[1] | (p[2] >> 4) << 8}; }

struct Rendered {
    int w, c;
    Bytes frame;
    const uint8_t* at(Point p) const { return &frame[(size_t(p.y) * w + p.x) * c]; }
    Point source(Point p) const { return coordinatesIn(at(p)); }
};

// One frame of the coordinate frame through processFrame or processFrameCopy.
Rendered render(const LoadedPlugin& plugin, int w, int h, int c, const std::vector<float>& params, bool copy) {
    FFInstanceID inst = plugin.instantiate(uint32_t(w), uint32_t(h), c == 4 ? FF_DEPTH_32 : FF_DEPTH_24);
    EXPECT_NE(inst, nullptr);
    for (uint32_t i = 0; i < params.size(); ++i) plugin.setParameter(inst, i, params[i]);
    Bytes frame = coordinateFrame(w, h, c);
    if (copy) {
        Bytes out(frame.size(), 0x5A);
        EXPECT_EQ(plugin.processFrameCopy(inst, frame, out), FF_SUCCESS);
        frame = out;
    } else {
        EXPECT_EQ(plugin.processFrame(inst, frame), FF_SUCCESS);
    }
    EXPECT_EQ(plugin.deInstantiate(inst), FF_SUCCESS);
    return {w, c, frame};
}

const ExpectedDescriptor kRingPlugins[] = {
    {"VyrRingsMosaic3", "zq2h", 882, "Kaleidoscopelike tiles in circles - variation 3",
     {{"Number of Tiles", 0.2f}, {"Angle Offset 1", 0.2f}, {"Angle Offset 2", 0.8f}, {"Offset Y1", 0.2f},
      {"Offset Y2", 0.8f}, {"FX Amount", 1.0f}}},
    {"VyrRingsMosaic2", "zq2g", 878, "Kaleidoscopelike tiles in circles - variation 2",
     {{"Number of Tiles", 0.2f}, {"Angle Offset 1", 0.2f}, {"Angle Offset 2", 0.8f}}},
    {"VyrRingsMosaic1", "zq2f", 907, "Kaleidoscopelike tiles in circles - variation 1",
     {{"Nr Of Tiles", 0.2f}, {"Angle Offset", 0.5f}}},
};

TEST(InterfaceKaleidoscope, Descriptors) {
    for (const ExpectedDescriptor& e : kRingPlugins) {
        SCOPED_TRACE(e.name);
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        expectDescriptor(p, e);
    }
}

// Which input pixel an output pixel shows at 640 x 480.
struct SourceCase {
    const char* plugin;
    std::vector<float> params;  // empty: the defaults
    Point pixel, source;
};

void expectSources(const std::vector<SourceCase>& cases) {
    for (const SourceCase& s : cases) {
        LoadedPlugin p(s.plugin);
        ASSERT_TRUE(p.ok()) << dlerror();
        for (int c : {3, 4}) {
            for (bool copy : {false, true}) {
                SCOPED_TRACE(testing::Message() << s.plugin << " at " << s.pixel << ", " << c * 8 << " bits"
                                                << (copy ? ", processFrameCopy" : ", processFrame"));
                const Rendered r = render(p, 640, 480, c, s.params, copy);
                EXPECT_EQ(r.source(s.pixel), s.source);
                if (c == 4) {
                    // VyrRingsMosaic3 mixes by amount, which keeps the input's alpha.
                    const Point alphaFrom = std::string(s.plugin) == "VyrRingsMosaic3" ? s.pixel : s.source;
                    EXPECT_EQ(r.at(s.pixel)[3], uint8_t(alphaFrom.x * 7 + alphaFrom.y * 13));
                }
            }
        }
    }
}

TEST(InterfaceKaleidoscope, WorkedSourcePixels) {
    expectSources({
        {"VyrRingsMosaic3", {}, {320, 240}, {256, 384}},
        {"VyrRingsMosaic3", {}, {0, 0}, {30, 384}},
        {"VyrRingsMosaic3", {}, {639, 479}, {228, 377}},
        {"VyrRingsMosaic2", {}, {320, 240}, {256, 0}},
        {"VyrRingsMosaic2", {}, {0, 0}, {30, 0}},
        {"VyrRingsMosaic2", {}, {639, 479}, {228, 473}},
        // 24-bit video is mapped as VyrRingsMosaic2 maps it.
        {"VyrRingsMosaic1", {}, {320, 240}, {639, 0}},
        {"VyrRingsMosaic1", {}, {0, 0}, {414, 0}},
        {"VyrRingsMosaic1", {}, {100, 50}, {37, 435}},
    });
}

// With no tiles only the corners, at d = halfDiagonal, reach ring 1 and its shift.
TEST(InterfaceKaleidoscope, NoTilesPutTheCornerInRingOne) {
    expectSources({
        {"VyrRingsMosaic2", {0.0f, 0.0f, 1.0f}, {0, 0}, {423, 0}},
        {"VyrRingsMosaic2", {0.0f, 0.0f, 1.0f}, {1, 0}, {22, 479}},
        {"VyrRingsMosaic2", {0.0f, 1.0f, 0.0f}, {0, 0}, {103, 0}},
    });
}

// Column values just below 1920 land on the last column, row value 1920 on
// row 0, and the INT32_MIN that a NaN parameter truncates to on its remainder:
// 512 of 640 columns, 352 of 480 rows (256 after the even sectors' shift of 384).
TEST(InterfaceKaleidoscope, WrapAtBothEdges) {
    const float nan = std::nanf("");
    expectSources({
        {"VyrRingsMosaic1", {}, {320, 240}, {639, 0}},
        {"VyrRingsMosaic2", {}, {0, 0}, {30, 0}},
        {"VyrRingsMosaic2", {nan, 0.2f, 0.8f}, {0, 0}, {512, 352}},
        {"VyrRingsMosaic2", {nan, 0.2f, 0.8f}, {639, 479}, {512, 352}},
        {"VyrRingsMosaic3", {nan, 0.2f, 0.8f, 0.2f, 0.8f, 1.0f}, {17, 400}, {512, 256}},
        {"VyrRingsMosaic1", {0.2f, nan}, {320, 240}, {512, 0}},
    });
}

// "FX Amount" 0 gives the input itself.
TEST(InterfaceKaleidoscope, NoAmountGivesTheInput) {
    LoadedPlugin p("VyrRingsMosaic3");
    ASSERT_TRUE(p.ok()) << dlerror();
    for (int c : {3, 4}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(render(p, 64, 48, c, {0.2f, 0.2f, 0.8f, 0.2f, 0.8f, 0.0f}, false).frame, coordinateFrame(64, 48, c));
        EXPECT_NE(render(p, 64, 48, c, {}, false).frame, coordinateFrame(64, 48, c));
    }
}

#ifndef _WIN32  // Windows has no fork
// A frame of 15 rows is mapped on the calling thread, one of 16 rows (and
// enough columns) on all; each gives the same pixels as a single thread does:
// as a forked child, whose plug-ins keep to the calling thread, renders it.
TEST(InterfaceKaleidoscope, RowsBelowAndAtTheForkLimit) {
    for (const ExpectedDescriptor& e : kRingPlugins) {
        LoadedPlugin p(e.name);
        ASSERT_TRUE(p.ok()) << dlerror();
        for (int h : {15, 16}) {
            SCOPED_TRACE(testing::Message() << e.name << ", " << h << " rows");
            const Bytes shared = render(p, 1500, h, 4, {}, false).frame;
            EXPECT_EQ(checkInForkedChild([&] { return render(p, 1500, h, 4, {}, false).frame == shared; }), "")
                << "one thread rendered other bytes";
        }
    }
}
#endif

// The map follows a change of parameters and returns with them.
TEST(InterfaceKaleidoscope, MapFollowsParameterChanges) {
    LoadedPlugin p("VyrRingsMosaic2");
    ASSERT_TRUE(p.ok()) << dlerror();
    FFInstanceID inst = p.instantiate(640, 480, FF_DEPTH_32);
    ASSERT_NE(inst, nullptr);
    const auto sourceOfCorner = [&] {
        Rendered r{640, 4, coordinateFrame(640, 480, 4)};
        EXPECT_EQ(p.processFrame(inst, r.frame), FF_SUCCESS);
        return r.source({0, 0});
    };
    EXPECT_EQ(sourceOfCorner(), (Point{30, 0}));
    p.setParameter(inst, 0, 0.0f);
    p.setParameter(inst, 1, 0.0f);
    p.setParameter(inst, 2, 1.0f);
    EXPECT_EQ(sourceOfCorner(), (Point{423, 0}));
    EXPECT_EQ(sourceOfCorner(), (Point{423, 0}));
    p.setParameter(inst, 0, 0.2f);
    p.setParameter(inst, 1, 0.2f);
    p.setParameter(inst, 2, 0.8f);
    EXPECT_EQ(sourceOfCorner(), (Point{30, 0}));
    EXPECT_EQ(p.deInstantiate(inst), FF_SUCCESS);
}

}  // namespace
}  // namespace vyr::test
