// BT.601 luma of 3- or 4-byte pixels into one byte per pixel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effect.h"
#include "parallel.h"

namespace vyr {

// Y = (9798 * b0 + 19235 * b1 + 3736 * b2 + 16384) >> 15 over bytes 0 to 2;
// byte 3 of a 4-byte pixel is ignored.
inline uint8_t lumaOf(const uint8_t* p) {
    return uint8_t((9798u * p[0] + 19235u * p[1] + 3736u * p[2] + 16384u) >> 15);
}

void colorToGray3(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height);
void colorToGray4(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height);

namespace detail {
using GrayRowFn = void (*)(const uint8_t* src, uint8_t* dst, size_t pixels, int channels);
void grayRowGeneric(const uint8_t* src, uint8_t* dst, size_t pixels, int channels);
void grayRowSse41(const uint8_t* src, uint8_t* dst, size_t pixels, int channels);
GrayRowFn grayRow();
}  // namespace detail

// The luma conversion as a pass over the rows of a frame; the row routine is
// chosen once, when the converter is made.
class LumaConverter {
public:
    LumaConverter() : fRow(detail::grayRow()) {}

    // One luma byte per pixel of src (3 or 4 bytes per pixel) into dst, over rows (y0, y1).
    auto rows(const uint8_t* src, uint8_t* dst, const VideoFormat& f) const {
        return [row = fRow, src, dst, f](int64_t y0, int64_t y1) {
            for (int64_t y = y0; y < y1; ++y)
                row(src + size_t(y) * f.rowBytes(), dst + size_t(y) * size_t(f.width), size_t(f.width), f.channels);
        };
    }
    // The same as a pass of its own.
    auto pass(const uint8_t* src, uint8_t* dst, const VideoFormat& f) const {
        return vyr::pass(f.height, rows(src, dst, f), f.width);
    }

private:
    detail::GrayRowFn fRow;
};

}  // namespace vyr
