/*
 * Tests the blend kernels against double-precision formulas for over, atop and plus. PairImages
 * builds inputs whose colour bytes cover all 65536 byte pairs, which are checked against
 * reference() through the generic row routine, the SSE4.1 row routine and the public entry points
 * blendByAmount and composeConstAlpha3/4. Further cases cover the fourth byte, aliasing, empty and
 * refused calls, NaN amounts and the dispatch by CPU feature word. Tests that call
 * overrideCpuFeatures use BlendFixture, whose TearDown restores the real features so the override
 * cannot reach later tests.
 */
#include <gtest/gtest.h>
#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "blend.h"
#include "platform.h"

namespace vyr {
namespace {

using detail::AlphaByte;
using detail::Coeffs;

// The operators straight from their definitions, in double precision.
int reference(int op, int a1, int a2, int s1, int s2) {
    // d stays 0 for any op other than the three; the tests only pass those three.
    double d = 0;
    switch (op) {
        // Over weights s1 by a1 and s2 by a2 scaled by what a1 leaves. With a1 127, a2 128, s1 0,
        // s2 255: 128 * 128 / 255 = 64.25, times 255 / 255 gives 64.25, rounded to 64.
        case compOver: d = (a1 * s1 + ((255.0 - a1) * a2 / 255.0) * s2) / 255.0; break;
        // Atop scales both terms by a2, so a2 = 0 gives 0 whatever a1 is. With a1 127, a2 128, s2
        // 255: 128 * 128 * 255 / 65025 = 64.25, rounded to 64.
        case compAtop: d = (double(a1) * a2 * s1 + double(a2) * (255 - a1) * s2) / (255.0 * 255.0); break;
        // Plus clamps the sum at 255, which it reaches once a1 + a2 exceeds 255 and both sources
        // are bright.
        case compPlus: d = std::min(255.0, (a1 * s1 + a2 * s2) / 255.0); break;
    }
    // lround rounds halves away from zero; the kernels under test must reproduce this rounding
    // exactly.
    return int(std::lround(d));
}

constexpr CompOp kOps[] = {compOver, compAtop, compPlus};
constexpr AlphaByte kAlphaBytes[] = {AlphaByte::Keep, AlphaByte::FromSrc1, AlphaByte::Opaque};

// coeffsFor returns false for an op it does not know; the failure is recorded and zero-initialised
// coefficients come back.
Coeffs coeffs(int op, int alpha1, int alpha2) {
    Coeffs k{};
    EXPECT_TRUE(detail::coeffsFor(op, uint8_t(alpha1), uint8_t(alpha2), k)) << op;
    return k;
}

// Two images whose colour bytes run through all 65536 byte pairs: colour byte
// k holds s1 = k % 256 and s2 = k / 256 (k taken modulo 65536). Byte 3 of a
// 4-byte pixel carries a pattern of its own in each image.
struct PairImages {
    // Buffers hold pixels * ch bytes, but the pair index runs over colour bytes only, so 4-byte
    // images cover the same 65536 pairs as 3-byte ones.
    explicit PairImages(int ch) : channels(ch), s1(pixels * ch), s2(pixels * ch), alphaBefore(pixels * ch) {
        for (size_t p = 0; p < pixels; ++p) {
            for (size_t c = 0; c < 3; ++c) {
                // For example pixel 300, byte 1: k = 901, so s1 = 901 % 256 = 133 and s2 = 901 /
                // 256 = 3.
                const size_t k = (p * 3 + c) & 0xFFFF;
                s1[p * ch + c] = uint8_t(k);
                s2[p * ch + c] = uint8_t(k >> 8);
            }
            if (ch == 4) {
                // Different patterns in the two images let a test tell whether byte 3 came from
                // src1, from src2 or from the destination.
                s1[p * 4 + 3] = uint8_t(p * 13 + 5);
                s2[p * 4 + 3] = uint8_t(p * 29 + 1);
            }
        }
        // Every byte of alphaBefore is set, but only byte 3 of each pixel is expected to survive;
        // colour bytes are overwritten.
        for (size_t i = 0; i < alphaBefore.size(); ++i) alphaBefore[i] = uint8_t(i * 7 + 3);
    }

    // Every colour byte of d against the reference.
    ::testing::AssertionResult matchesReference(const std::vector<uint8_t>& d, int op, int a1, int a2) const {
        for (size_t p = 0; p < pixels; ++p)
            for (size_t c = 0; c < 3; ++c) {
                const size_t i = p * channels + c;
                const int expected = reference(op, a1, a2, s1[i], s2[i]);
                // Reports only the first mismatching byte, with its alphas and source pair, and
                // stops there.
                if (d[i] != expected)
                    return ::testing::AssertionFailure() << "op " << op << " alphas " << a1 << "," << a2 << " s1 "
                                                         << int(s1[i]) << " s2 " << int(s2[i]) << ": " << int(d[i])
                                                         << " != " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    // 21846 pixels give 65538 colour bytes, so every k from 0 to 65535 appears and the first two
    // wrap round once more.
    static constexpr size_t pixels = (65536 + 2) / 3;  // an odd count: both paths run their tails
    int channels;
    std::vector<uint8_t> s1, s2;
    std::vector<uint8_t> alphaBefore;  // what dst holds before the row routine runs
};

class BlendFixture : public ::testing::Test {
protected:
    void TearDown() override { restoreCpuFeatures(); }
};

TEST(Blend, AmountExamples) {
    // amount 128, s1 = 0, s2 = 255; 3-byte pixels always use over.
    struct Case { CompOp op; int channels; uint8_t expected; } cases[] = {
        {compPlus, 4, 128}, {compOver, 4, 64}, {compAtop, 4, 64}, {compOver, 3, 64}, {compPlus, 3, 64}};
    for (const auto& c : cases) {
        std::vector<uint8_t> s1(c.channels, 0), s2(c.channels, 255), d(c.channels, 7);
        // Amount 128 stands for alphas 127 for src1 and 128 for src2, so plus gives 128 * 255 /
        // 255 = 128 and over and atop give 64.
        blendByAmount(d.data(), s1.data(), s2.data(), 1, 1, c.channels, 128, true, c.op);
        for (int b = 0; b < 3; ++b) EXPECT_EQ(d[b], c.expected) << "op " << c.op << ", " << c.channels << " bytes";
    }
}

TEST(Blend, EndsOfTheAmount) {
    std::mt19937 rng(7);
    const int w = 13, h = 3;
    for (int ch : {3, 4}) {
        std::vector<uint8_t> s1(w * h * ch), s2(w * h * ch), d(w * h * ch);
        for (auto& b : s1) b = uint8_t(rng());
        for (auto& b : s2) b = uint8_t(rng());
        // A null expected marks the one case whose result is neither source.
        struct Case { CompOp op; int amount; const std::vector<uint8_t>* expected; } cases[] = {
            {compPlus, 255, &s2}, {compOver, 255, &s2}, {compAtop, 255, &s2},
            {compPlus, 0, &s1},   {compOver, 0, &s1},   {compAtop, 0, nullptr}};
        for (const Case& c : cases) {
            // d is reused across cases; each case overwrites every colour byte, and byte 3 is not
            // checked.
            blendByAmount(d.data(), s1.data(), s2.data(), w, h, ch, c.amount, true, c.op);
            for (size_t i = 0; i < d.size(); ++i) {
                if (ch == 4 && i % 4 == 3) continue;
                // atop at amount 0 gives 0 on 4-byte pixels; 3-byte pixels use over.
                const int expected = c.expected ? (*c.expected)[i] : ch == 3 ? s1[i] : 0;
                ASSERT_EQ(d[i], expected) << "op " << c.op << " amount " << c.amount << " byte " << i;
            }
        }
    }
}

TEST(Blend, ComposeConstAlphaFollowsTheOperators) {
    // Alphas that need not add up to 255; plus then saturates.
    const int alphas[][2] = {{0, 0}, {255, 255}, {255, 0}, {0, 255}, {1, 254}, {37, 219}, {200, 100}, {128, 255}};
    for (int ch : {3, 4}) {
        const PairImages img(ch);
        const int w = int(img.pixels);
        // Both functions share one signature, so one call serves both channel counts.
        const auto compose = ch == 3 ? composeConstAlpha3 : composeConstAlpha4;
        for (CompOp op : kOps)
            for (const auto& a : alphas) {
                std::vector<uint8_t> d = img.alphaBefore;
                // Strides of w * ch put every pixel in a single row with no padding.
                ASSERT_EQ(compose(img.s1.data(), w * ch, uint8_t(a[0]), img.s2.data(), w * ch, uint8_t(a[1]), d.data(),
                                  w * ch, w, 1, op),
                          kStatusOk);
                ASSERT_TRUE(img.matchesReference(d, op, a[0], a[1]));
                for (size_t p = 0; ch == 4 && p < img.pixels; ++p)
                    ASSERT_EQ(d[p * 4 + 3], img.alphaBefore[p * 4 + 3]) << "byte 3 of dst stays";
            }
    }
}

TEST(Blend, BlendByAmountFollowsTheOperators) {
    for (int ch : {3, 4}) {
        const PairImages img(ch);
        const int w = int(img.pixels);
        std::vector<uint8_t> d(img.s1.size());
        for (int amount : {0, 1, 64, 127, 128, 200, 254, 255})
            for (CompOp op : kOps) {
                blendByAmount(d.data(), img.s1.data(), img.s2.data(), w, 1, ch, amount, true, op);
                // 3-byte pixels ignore op and use over, with src1 weighted 255 - amount and src2
                // weighted amount.
                ASSERT_TRUE(img.matchesReference(d, ch == 3 ? compOver : op, 255 - amount, amount));
            }
    }
}

TEST(Blend, GenericRowFollowsTheOperatorsAtEveryAmount) {
    const PairImages img(3);
    std::vector<uint8_t> d(img.s1.size());
    for (int amount = 0; amount < 256; ++amount)
        for (CompOp op : kOps) {
            // All 256 amounts, not only the sample used for blendByAmount.
            const Coeffs k = coeffs(op, 255 - amount, amount);
            detail::composeRowGeneric(img.s1.data(), img.s2.data(), d.data(), img.pixels, 3, k, AlphaByte::Keep);
            ASSERT_TRUE(img.matchesReference(d, op, 255 - amount, amount));
        }
}

TEST(Blend, Sse41RowEqualsGenericRowForEveryAmountAndPair) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    // Every amount, plus alphas that do not add up to 255.
    std::vector<std::pair<int, int>> alphas;
    for (int amount = 0; amount < 256; ++amount) alphas.emplace_back(255 - amount, amount);
    alphas.insert(alphas.end(), {{255, 255}, {200, 100}, {0, 0}, {128, 255}});
    // Plus with alphas adding up to 254 (16-bit lanes) and 256 (32-bit lanes, saturating).
    alphas.insert(alphas.end(), {{100, 154}, {128, 128}});
    for (int ch : {3, 4}) {
        const PairImages img(ch);
        std::vector<uint8_t> generic(img.s1.size()), sse(img.s1.size());
        for (const auto& [a1, a2] : alphas)
            for (CompOp op : kOps)
                for (AlphaByte alpha : kAlphaBytes) {
                    // 3-byte pixels are tried only with Keep.
                    if (ch == 3 && alpha != AlphaByte::Keep) continue;  // no byte 3
                    const Coeffs k = coeffs(op, a1, a2);
                    // Both buffers start from alphaBefore so that with Keep the untouched byte 3
                    // compares equal too.
                    generic = img.alphaBefore;
                    sse = img.alphaBefore;
                    detail::composeRowGeneric(img.s1.data(), img.s2.data(), generic.data(), img.pixels, ch, k, alpha);
                    detail::composeRowSse41(img.s1.data(), img.s2.data(), sse.data(), img.pixels, ch, k, alpha);
                    // memcmp covers byte 3 as well, so the alpha-byte modes must match between the
                    // two routines.
                    ASSERT_EQ(std::memcmp(generic.data(), sse.data(), sse.size()), 0)
                        << ch << " bytes, op " << op << ", alphas " << a1 << "," << a2 << ", alpha byte "
                        << int(alpha);
                }
    }
}

TEST(Blend, Sse41ReciprocalsDivideExactly) {
    // Every numerator below each limit, not only those the operators reach.
    for (const detail::ExactReciprocal& r :
         {detail::kReciprocal255In16, detail::kReciprocal255In32, detail::kReciprocal65025In32}) {
        uint32_t wrong = 0;
        // A mismatch is counted when n * multiplier shifted right by shift differs from n /
        // divisor; the 64-bit product keeps large multipliers from wrapping.
        for (uint32_t n = 0; n < r.limit; ++n) wrong += (uint64_t(n) * r.multiplier) >> r.shift != n / r.divisor;
        EXPECT_EQ(wrong, 0u) << "divisor " << r.divisor << ", shift " << r.shift;
    }
}

TEST(Blend, RowTailsStayInsideTheRow) {
    // Exactly sized sources (ASan sees any overread) and a guarded destination.
    std::mt19937 rng(11);
    const bool sse41 = hasSse41();
    for (int ch : {3, 4})
        for (size_t pixels = 0; pixels <= 40; ++pixels) {
            // before has 16 bytes beyond the row; a routine that writes past its last pixel
            // changes them.
            std::vector<uint8_t> s1(pixels * ch), s2(pixels * ch), before(pixels * ch + 16);
            for (auto& b : s1) b = uint8_t(rng());
            for (auto& b : s2) b = uint8_t(rng());
            for (auto& b : before) b = uint8_t(rng());
            for (CompOp op : kOps)
                for (AlphaByte alpha : kAlphaBytes) {
                    // Alphas 90 and 165 add up to 255.
                    const Coeffs k = coeffs(op, 90, 165);
                    std::vector<uint8_t> generic = before, sse = before;
                    detail::composeRowGeneric(s1.data(), s2.data(), generic.data(), pixels, ch, k, alpha);
                    for (size_t i = 0; i < pixels * ch; ++i) {
                        const bool byte3 = ch == 4 && i % 4 == 3;
                        // Byte 3 is the old destination byte under Keep, 255 under Opaque and
                        // src1's byte under FromSrc1.
                        const int expected = !byte3                      ? reference(op, 90, 165, s1[i], s2[i])
                                             : alpha == AlphaByte::Keep ? before[i]
                                             : alpha == AlphaByte::Opaque ? 255
                                                                          : s1[i];
                        ASSERT_EQ(generic[i], expected) << ch << " bytes, " << pixels << " pixels, byte " << i;
                    }
                    ASSERT_TRUE(std::equal(generic.end() - 16, generic.end(), before.end() - 16));
                    if (!sse41) continue;
                    detail::composeRowSse41(s1.data(), s2.data(), sse.data(), pixels, ch, k, alpha);
                    ASSERT_EQ(sse, generic) << ch << " bytes, " << pixels << " pixels, op " << op;
                }
        }
}

TEST(Blend, FourthByteKeptOrOpaque) {
    std::mt19937 rng(3);
    const int w = 9, h = 4;
    std::vector<uint8_t> s1(w * h * 4), s2(w * h * 4), d(w * h * 4);
    for (auto& b : s1) b = uint8_t(rng());
    for (auto& b : s2) b = uint8_t(rng());
    for (CompOp op : kOps)
        for (int amount : {0, 77, 255})
            for (bool keepAlpha : {true, false}) {
                std::fill(d.begin(), d.end(), 0x11);
                // With keepAlpha, byte 3 comes from src1; without it, it is 255, for every op and
                // amount.
                blendByAmount(d.data(), s1.data(), s2.data(), w, h, 4, amount, keepAlpha, op);
                for (int p = 0; p < w * h; ++p)
                    ASSERT_EQ(d[p * 4 + 3], keepAlpha ? s1[p * 4 + 3] : 255)
                        << "op " << op << " amount " << amount << " pixel " << p;
            }
}

TEST(Blend, InPlaceEqualsSeparateBuffers) {
    std::mt19937 rng(5);
    const int w = 23, h = 5;
    for (int ch : {3, 4})
        for (CompOp op : kOps)
            for (bool keepAlpha : {true, false}) {
                std::vector<uint8_t> s1(w * h * ch), s2(w * h * ch), d(w * h * ch);
                for (auto& b : s1) b = uint8_t(rng());
                for (auto& b : s2) b = uint8_t(rng());
                blendByAmount(d.data(), s1.data(), s2.data(), w, h, ch, 100, keepAlpha, op);
                // The second call writes into src1 while reading it, and must give what the
                // separate destination got.
                blendByAmount(s1.data(), s1.data(), s2.data(), w, h, ch, 100, keepAlpha, op);
                EXPECT_EQ(s1, d) << ch << " bytes, op " << op;
            }
}

#ifdef __linux__
// A mix that gives src1 back in place does not touch the frame: it runs on a
// read-only frame without a fault.
TEST(Blend, MixThatChangesNoByteIsNotRun) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE)), bytes = 4 * page;
    struct Case { int channels; CompOp op; bool keepAlpha; } cases[] = {
        {4, compOver, true}, {4, compPlus, true}, {3, compOver, false}, {3, compAtop, true}};
    // The frame is filled while writable, then made read-only, so any store by the blend raises a
    // fault.
    void* mem = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* frame = static_cast<uint8_t*>(mem);
    std::vector<uint8_t> other(bytes, 9);
    for (size_t i = 0; i < bytes; ++i) frame[i] = uint8_t(i * 13);
    ASSERT_EQ(mprotect(mem, bytes, PROT_READ), 0);
    // h = 4 * page / 256; with 4096-byte pages that is 64 rows, and 3-byte cases cover three
    // quarters of the pages.
    const int w = 64, h = int(bytes / (64 * 4));
    // At amount 0 over and plus give src1 back, and 3-byte atop runs as over; 4-byte atop is left
    // out since it gives 0 there.
    for (const Case& c : cases) blendByAmount(frame, frame, other.data(), w, h, c.channels, 0, c.keepAlpha, c.op);
    EXPECT_EQ(frame[bytes - 1], uint8_t((bytes - 1) * 13));
    munmap(mem, bytes);
}
#endif

TEST(Blend, EmptyImageWritesNothing) {
    std::vector<uint8_t> s1(64, 1), s2(64, 2), d(64, 0x5A);
    const std::vector<uint8_t> untouched = d;
    // A zero width, height or both.
    const int sizes[][2] = {{0, 4}, {4, 0}, {0, 0}};
    for (const auto& s : sizes)
        for (int ch : {3, 4}) {
            blendByAmount(d.data(), s1.data(), s2.data(), s[0], s[1], ch, 128, false, compPlus);
            EXPECT_EQ(d, untouched) << s[0] << "x" << s[1];
            // The compose functions refuse a zero size with kStatusSize, and d must still hold its
            // 0x5A bytes.
            EXPECT_EQ(composeConstAlpha3(s1.data(), 12, 1, s2.data(), 12, 2, d.data(), 12, s[0], s[1], compOver),
                      kStatusSize);
            EXPECT_EQ(composeConstAlpha4(s1.data(), 16, 1, s2.data(), 16, 2, d.data(), 16, s[0], s[1], compPlus),
                      kStatusSize);
            EXPECT_EQ(d, untouched);
        }
}

TEST(Blend, ComposeStatusAndRowSteps) {
    // Two rows of 2 pixels with 5 bytes of padding after each row.
    const int ch = 4, w = 2, h = 2, step = w * ch + 5;
    std::vector<uint8_t> s1(step * h, 10), s2(step * h, 250), d(step * h, 0x5A);
    uint8_t* const none = nullptr;
    const auto call = [&](const uint8_t* a, const uint8_t* b, uint8_t* c, int width, int height, int op) {
        return composeConstAlpha4(a, step, 255, b, step, 0, c, step, width, height, op);
    };
    EXPECT_EQ(call(none, s2.data(), d.data(), w, h, compPlus), kStatusNullPtr);
    EXPECT_EQ(call(s1.data(), none, d.data(), w, h, compPlus), kStatusNullPtr);
    EXPECT_EQ(call(s1.data(), s2.data(), none, w, h, compPlus), kStatusNullPtr);
    EXPECT_EQ(call(s1.data(), s2.data(), d.data(), -1, h, compPlus), kStatusSize);
    EXPECT_EQ(call(s1.data(), s2.data(), d.data(), w, -3, compPlus), kStatusSize);
    // Values other than the three ops are refused with kStatusBadOp.
    for (int op : {1, 2, 4, 6, -1, 1000})
        EXPECT_EQ(call(s1.data(), s2.data(), d.data(), w, h, op), kStatusBadOp) << op;
    EXPECT_EQ(composeConstAlpha3(s1.data(), step, 255, s2.data(), step, 0, d.data(), step, w, h, 4), kStatusBadOp);
    EXPECT_EQ(d, std::vector<uint8_t>(step * h, 0x5A)) << "a refused call writes nothing";

    // Alphas 255 and 0 under plus give src1: min(255, 255 * 10 / 255) = 10 in colour bytes, while
    // byte 3 and padding keep 0x5A.
    ASSERT_EQ(call(s1.data(), s2.data(), d.data(), w, h, compPlus), kStatusOk);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < step; ++i) {
            const bool colour = i < w * ch && i % 4 != 3;
            EXPECT_EQ(d[y * step + i], colour ? 10 : 0x5A) << "row " << y << " byte " << i;
        }
}

TEST(Blend, NanAmountActsAsZero) {
    // scaleParam of a NaN parameter gives INT32_MIN.
    std::mt19937 rng(9);
    const int w = 17, h = 2;
    for (int ch : {3, 4})
        for (CompOp op : kOps) {
            std::vector<uint8_t> s1(w * h * ch), s2(w * h * ch), zero(w * h * ch), nan(w * h * ch);
            for (auto& b : s1) b = uint8_t(rng());
            for (auto& b : s2) b = uint8_t(rng());
            blendByAmount(zero.data(), s1.data(), s2.data(), w, h, ch, 0, true, op);
            // An amount of INT32_MIN must give the same bytes as 0, for every op and channel
            // count.
            blendByAmount(nan.data(), s1.data(), s2.data(), w, h, ch, INT32_MIN, true, op);
            EXPECT_EQ(nan, zero) << ch << " bytes, op " << op;
        }
}

TEST_F(BlendFixture, DispatchFollowsTheFeatureWord) {
    // A feature word of 0 selects the generic row, SSE and SSE2 alone still do, and only the
    // SSE4.1 bit selects the SSE4.1 row.
    overrideCpuFeatures(0);
    EXPECT_EQ(detail::composeRow(), &detail::composeRowGeneric);
    overrideCpuFeatures(kCpuSse | kCpuSse2);
    EXPECT_EQ(detail::composeRow(), &detail::composeRowGeneric);
    overrideCpuFeatures(kCpuSse | kCpuSse2 | kCpuSse41);
    EXPECT_EQ(detail::composeRow(), &detail::composeRowSse41);
    restoreCpuFeatures();
    // After restoring, the choice follows the processor's own features.
    EXPECT_EQ(detail::composeRow(), hasSse41() ? &detail::composeRowSse41 : &detail::composeRowGeneric);
}

TEST_F(BlendFixture, BothPathsGiveTheSameBlend) {
    if (!hasSse41()) GTEST_SKIP() << "no SSE4.1 on this processor";
    std::mt19937 rng(13);
    const int w = 37, h = 7;
    for (int ch : {3, 4}) {
        std::vector<uint8_t> s1(w * h * ch), s2(w * h * ch), generic(w * h * ch), sse(w * h * ch);
        for (auto& b : s1) b = uint8_t(rng());
        for (auto& b : s2) b = uint8_t(rng());
        for (CompOp op : kOps) {
            // Feature word 0 forces the generic row for this call; restoring then lets the next
            // call take the SSE4.1 row.
            overrideCpuFeatures(0);
            blendByAmount(generic.data(), s1.data(), s2.data(), w, h, ch, 150, false, op);
            restoreCpuFeatures();
            blendByAmount(sse.data(), s1.data(), s2.data(), w, h, ch, 150, false, op);
            EXPECT_EQ(sse, generic) << ch << " bytes, op " << op;
        }
    }
}

}  // namespace
}  // namespace vyr
