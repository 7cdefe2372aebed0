// The mix by amount and the constant-alpha compositions beneath it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "effect.h"
#include "parallel.h"

namespace vyr {

// Porter-Duff operators, numbered as the image kit's enumeration.
enum CompOp : int { compOver = 0, compAtop = 3, compPlus = 5 };

// Status answers of the compositions.
constexpr int kStatusOk = 0;
constexpr int kStatusNullPtr = -8;
constexpr int kStatusSize = -6;
constexpr int kStatusBadOp = -50;

// Composes every byte of 3-byte pixels: dst = op(src1 with alpha1, src2 with alpha2).
int composeConstAlpha3(const uint8_t* src1, int src1Step, uint8_t alpha1, const uint8_t* src2, int src2Step,
                       uint8_t alpha2, uint8_t* dst, int dstStep, int width, int height, int op);

// Composes bytes 0 to 2 of 4-byte pixels and leaves byte 3 of dst as it was.
int composeConstAlpha4(const uint8_t* src1, int src1Step, uint8_t alpha1, const uint8_t* src2, int src2Step,
                       uint8_t alpha2, uint8_t* dst, int dstStep, int width, int height, int op);

// src1 mixed with src2 by amount (0..255, the weight of src2) into dst, which
// may be src1. 3-byte pixels use over; 4-byte pixels use compOp4 on their
// colour bytes, and byte 3 is src1's (keepAlpha) or 255.
void blendByAmount(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int width, int height, int channels,
                   int amount, bool keepAlpha, CompOp compOp4);

namespace detail {

// What byte 3 of a 4-byte pixel becomes.
enum class AlphaByte { Keep, FromSrc1, Opaque };

// One operator with its two alphas folded in:
// d = min(255, (c1 * s1 + c2 * s2 + divisor / 2) / divisor), divisor 255 or 65025.
struct Coeffs {
    uint32_t c1;
    uint32_t c2;
    uint32_t divisor;
};

bool coeffsFor(int op, uint8_t alpha1, uint8_t alpha2, Coeffs& out);

// The SSE4.1 path divides by multiplying: n / divisor == (n * multiplier) >> shift
// for every n below limit, with multiplier = ceil(2^shift / divisor).
struct ExactReciprocal {
    uint32_t divisor;
    int shift;
    uint32_t limit;
    uint32_t multiplier = uint32_t(((uint64_t(1) << shift) + divisor - 1) / divisor);
};
constexpr ExactReciprocal kReciprocal255In16{255, 23, 1u << 16};
constexpr ExactReciprocal kReciprocal255In32{255, 32, 1u << 24};
constexpr ExactReciprocal kReciprocal65025In32{65025, 40, 1u << 24};

// Composes `pixels` pixels of `channels` (3 or 4) bytes.
using ComposeRowFn = void (*)(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t pixels, int channels,
                              const Coeffs& k, AlphaByte alpha);
void composeRowGeneric(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t pixels, int channels,
                       const Coeffs& k, AlphaByte alpha);
void composeRowSse41(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t pixels, int channels,
                     const Coeffs& k, AlphaByte alpha);

// The row routine for this processor and build.
ComposeRowFn composeRow();

// One frame's mix, ready to run over bands of rows; without a row routine
// dst becomes src1's bytes.
struct MixRows {
    ComposeRowFn row;
    Coeffs k;
    AlphaByte alpha;
    uint8_t* dst;
    const uint8_t* src1;
    const uint8_t* src2;
    int width;
    int channels;
    void operator()(int64_t y0, int64_t y1) const;
    // n pixels of any two sources into d, which may be s1.
    void pixels(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t n) const;
};

MixRows prepareMix(ComposeRowFn row, uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int width, int channels,
                   int amount, bool keepAlpha, CompOp compOp4);

}  // namespace detail

// The mix by amount as a pass over the rows of a frame; the row routine is
// chosen once, when the mixer is made. Same bytes as blendByAmount.
class Mixer {
public:
    Mixer() : fRow(detail::composeRow()) {}

    // dst = src1 mixed with src2 by amount, over rows (y0, y1); dst may be src1.
    detail::MixRows rows(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, const VideoFormat& f, int amount,
                         bool keepAlpha = true, CompOp compOp4 = compPlus) const {
        return detail::prepareMix(fRow, dst, src1, src2, f.width, f.channels, amount, keepAlpha, compOp4);
    }
    // The same as a pass of its own.
    auto pass(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, const VideoFormat& f, int amount,
              bool keepAlpha = true, CompOp compOp4 = compPlus) const {
        return vyr::pass(f.height, rows(dst, src1, src2, f, amount, keepAlpha, compOp4), f.width);
    }

private:
    detail::ComposeRowFn fRow;
};
}  // namespace vyr
