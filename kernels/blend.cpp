/*
 * Composes two byte images under a constant-alpha Porter-Duff operator. coeffsFor folds an
 * operator and its two alphas into integer coefficients, and composeRow picks the row routine,
 * either generic or SSE4.1. compose checks its arguments and spreads rows over runPasses bands.
 * prepareMix turns a mix amount into a MixRows that either composes each row or, when the result
 * would equal src1, only copies src1. The two public compositions return status codes, while
 * blendByAmount returns without a word on bad input.
 */
#include "blend.h"

#include <cstring>

#include "parallel.h"
#include "platform.h"

namespace vyr {
namespace detail {

// Example: over with a1 = 128 and a2 = 255 gives c1 = 32640, c2 = 32385 and divisor 65025, so s1 =
// 200 and s2 = 100 compose to 9799012 / 65025 = 150.
bool coeffsFor(int op, uint8_t alpha1, uint8_t alpha2, Coeffs& out) {
    const uint32_t a1 = alpha1, a2 = alpha2;
    switch (op) {
        case compOver: out = {255 * a1, (255 - a1) * a2, 65025}; return true;
        case compAtop: out = {a1 * a2, a2 * (255 - a1), 65025}; return true;
        case compPlus: out = {a1, a2, 255}; return true;
        default: return false;
    }
}

namespace {

template <uint32_t Divisor>
inline uint8_t composeByte(uint32_t s1, uint32_t s2, const Coeffs& k) {
    // Adding half the divisor rounds to nearest. Only plus can pass 255, since its c1 + c2 may
    // reach 510; for over, 65025 * 255 + 32512 still fits in uint32.
    const uint32_t v = (k.c1 * s1 + k.c2 * s2 + Divisor / 2) / Divisor;
    return uint8_t(v > 255 ? 255 : v);
}

template <uint32_t Divisor>
void composeRowFixed(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t pixels, int channels, const Coeffs& k,
                     AlphaByte alpha) {
    if (channels == 3) {
        for (size_t i = 0; i < pixels * 3; ++i) d[i] = composeByte<Divisor>(s1[i], s2[i], k);
        return;
    }
    // With AlphaByte::Keep, byte 3 is never written, so it keeps whatever dst already held.
    for (size_t p = 0; p < pixels * 4; p += 4) {
        for (size_t c = 0; c < 3; ++c) d[p + c] = composeByte<Divisor>(s1[p + c], s2[p + c], k);
        if (alpha == AlphaByte::FromSrc1) d[p + 3] = s1[p + 3];
        if (alpha == AlphaByte::Opaque) d[p + 3] = 255;
    }
}

void composeImage(const uint8_t* s1, ptrdiff_t s1Step, const uint8_t* s2, ptrdiff_t s2Step, uint8_t* d,
                  ptrdiff_t dStep, int width, int height, int channels, const Coeffs& k, AlphaByte alpha) {
    const ComposeRowFn row = composeRow();
    runPasses(pass(
        height,
        [&](int64_t begin, int64_t end) {
            // Each image has its own byte step, and y * step is formed in a wider type, so tall
            // frames with large steps don't overflow int.
            for (int64_t y = begin; y < end; ++y)
                row(s1 + y * s1Step, s2 + y * s2Step, d + y * dStep, size_t(width), channels, k, alpha);
        },
        width));
}

int compose(const uint8_t* src1, int src1Step, uint8_t alpha1, const uint8_t* src2, int src2Step, uint8_t alpha2,
            uint8_t* dst, int dstStep, int width, int height, int op, int channels) {
    // Checks run in this order, so a null pointer is reported before a bad size, and a bad size
    // before an unknown operator.
    if (!src1 || !src2 || !dst) return kStatusNullPtr;
    if (width < 1 || height < 1) return kStatusSize;
    Coeffs k;
    if (!coeffsFor(op, alpha1, alpha2, k)) return kStatusBadOp;
    composeImage(src1, src1Step, src2, src2Step, dst, dstStep, width, height, channels, k, AlphaByte::Keep);
    return kStatusOk;
}

}  // namespace

void composeRowGeneric(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t pixels, int channels,
                       const Coeffs& k, AlphaByte alpha) {
    // Only plus produces divisor 255. Each divisor gets its own instantiation so the division is
    // by a constant.
    if (k.divisor == 255)
        composeRowFixed<255>(s1, s2, d, pixels, channels, k, alpha);
    else
        composeRowFixed<65025>(s1, s2, d, pixels, channels, k, alpha);
}

ComposeRowFn composeRow() { return pickPath<ComposeRowFn>(composeRowGeneric, VYR_SSE41(composeRowSse41)); }

void MixRows::operator()(int64_t y0, int64_t y1) const {
    // Rows are taken as packed, with no padding, so a band of rows is one contiguous span that a
    // single memmove can copy.
    const ptrdiff_t step = ptrdiff_t(width) * channels;
    if (!row) {
        // dst keeps src1's bytes: a copy, or nothing in place.
        if (dst != src1) std::memmove(dst + y0 * step, src1 + y0 * step, size_t(step) * size_t(y1 - y0));
        return;
    }
    for (int64_t y = y0; y < y1; ++y) row(src1 + y * step, src2 + y * step, dst + y * step, size_t(width), channels, k, alpha);
}

void MixRows::pixels(const uint8_t* s1, const uint8_t* s2, uint8_t* d, size_t n) const {
    if (row)
        row(s1, s2, d, n, channels, k, alpha);
    else if (d != s1)
        std::memmove(d, s1, n * size_t(channels));
}

MixRows prepareMix(ComposeRowFn row, uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int width, int channels,
                   int amount, bool keepAlpha, CompOp compOp4) {
    // The starting coefficients {255, 0, 255} give d = s1, so this MixRows copies src1.
    MixRows m{row, {255, 0, 255}, keepAlpha ? AlphaByte::FromSrc1 : AlphaByte::Opaque, dst, src1, src2, width, channels};
    if (channels != 3 && channels != 4) {
        m.row = nullptr;
        return m;
    }
    // The kit takes its alphas as bytes: an amount outside 0..255 (a NaN
    // parameter) wraps as it would there, and never overflows.
    const uint8_t alpha2 = uint8_t(uint32_t(amount));
    const uint8_t alpha1 = uint8_t(255u - uint32_t(amount));
    // An unknown operator composes nothing: dst keeps src1's copy.
    if (!coeffsFor(channels == 4 ? int(compOp4) : int(compOver), alpha1, alpha2, m.k)) m.k = {255, 0, 255};
    // A mix that gives src1's bytes back (an amount of 0) is a copy, or
    // nothing at all in place.
    if (m.k.c2 == 0 && m.k.c1 == m.k.divisor && (channels == 3 || m.alpha == AlphaByte::FromSrc1)) m.row = nullptr;
    return m;
}

}  // namespace detail

int composeConstAlpha3(const uint8_t* src1, int src1Step, uint8_t alpha1, const uint8_t* src2, int src2Step,
                       uint8_t alpha2, uint8_t* dst, int dstStep, int width, int height, int op) {
    return detail::compose(src1, src1Step, alpha1, src2, src2Step, alpha2, dst, dstStep, width, height, op, 3);
}

int composeConstAlpha4(const uint8_t* src1, int src1Step, uint8_t alpha1, const uint8_t* src2, int src2Step,
                       uint8_t alpha2, uint8_t* dst, int dstStep, int width, int height, int op) {
    return detail::compose(src1, src1Step, alpha1, src2, src2Step, alpha2, dst, dstStep, width, height, op, 4);
}

void blendByAmount(uint8_t* dst, const uint8_t* src1, const uint8_t* src2, int width, int height, int channels,
                   int amount, bool keepAlpha, CompOp compOp4) {
    // Unlike the compositions, bad arguments here return without any status, leaving dst
    // untouched.
    if (!dst || !src1 || !src2 || width < 1 || height < 1) return;
    // Copy, alpha and composition in one pass; byte 3 is src1's or 255.
    runPasses(pass(height,
                   detail::prepareMix(detail::composeRow(), dst, src1, src2, width, channels, amount, keepAlpha,
                                      compOp4),
                   width));
}

}  // namespace vyr
