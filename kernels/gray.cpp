/*
 * Converts 3- or 4-byte pixels to one BT.601 luma byte each. Rows run as a parallel pass, and the
 * row routine is picked once per call.
 */
#include "gray.h"

#include "parallel.h"
#include "platform.h"

namespace vyr {
namespace detail {

void grayRowGeneric(const uint8_t* src, uint8_t* dst, size_t pixels, int channels) {
    for (size_t i = 0; i < pixels; ++i) dst[i] = lumaOf(src + i * size_t(channels));
}

GrayRowFn grayRow() { return pickPath<GrayRowFn>(grayRowGeneric, VYR_SSE41(grayRowSse41)); }

namespace {
void convert(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height, int channels) {
    // Null buffers or a non-positive size leave dst untouched.
    if (!src || !dst || width < 1 || height < 1) return;
    const GrayRowFn row = grayRow();
    runPasses(pass(
        height,
        [&](int64_t begin, int64_t end) {
            // Row addresses use the given steps, so rows may be padded; y is 64-bit, so the offset
            // is formed in 64 bits.
            for (int64_t y = begin; y < end; ++y) row(src + y * srcStep, dst + y * dstStep, size_t(width), channels);
        },
        width));
}
}  // namespace
}  // namespace detail

void colorToGray3(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height) {
    detail::convert(src, srcStep, dst, dstStep, width, height, 3);
}

void colorToGray4(const uint8_t* src, int srcStep, uint8_t* dst, int dstStep, int width, int height) {
    detail::convert(src, srcStep, dst, dstStep, width, height, 4);
}

}  // namespace vyr
