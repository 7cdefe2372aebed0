// The reflection map shared by the mirror effects: a pixel's offset from the
// frame centre, divided by a brightness and multiplied by a zoom, is a phase;
// two sine-shaped tables turn the phases of its column and row into the
// source pixel it takes its colour from. Dark pixels swing through the frame
// quickly, bright ones slowly.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "wrap_math.h"

namespace vyr {

// Entries per table: sixteen sine periods of 1536 phase steps.
constexpr int32_t kReflectionTableCount = 24576;
// The largest phase either limit lets through.
constexpr int32_t kPhaseLimit = 12287;

// How a phase is kept inside the tables: by the remainder of a division by
// 12287 (sign kept) around entry 12287, or clamped to +-12287 around entry 12288.
enum class PhaseLimit { Modulo, Clamp };

constexpr int32_t tableCenter(PhaseLimit limit) { return limit == PhaseLimit::Modulo ? 12287 : 12288; }

// The sine of a phase k: sin(k * pi / 768) in double precision, in this order.
double reflectionSine(int32_t k);

// A table entry for a frame dimension of `size` pixels: half * s + half
// truncated, where half = size / 2 exactly, then kept within 0..size-1.
inline int32_t reflectionEntry(double s, int32_t size) {
    const double half = size * 0.5;
    // Clamped before truncation, which gives the same integer and lets a
    // table be filled in vector registers.
    return int32_t(std::max(std::min(half * s + half, double(size - 1)), 0.0));
}

// trunc(n / (b + 0.1)) in double precision; a quotient outside int32 gives
// INT32_MIN, as the processor's truncation does. b is never negative.
inline int32_t phaseQuotient(int32_t n, int32_t b) {
    const double q = double(n) / (double(b) + 0.1);
    return q > -2147483649.0 && q < 2147483648.0 ? int32_t(q) : INT32_MIN;
}

// (d * z) >> 8: the product wraps in 32 bits, the shift is arithmetic.
inline int32_t phaseProduct(int32_t d, int32_t z) { return wrapMul(d, z) >> 8; }

template <PhaseLimit L>
inline int32_t limitPhase(int32_t j) {
    if constexpr (L == PhaseLimit::Modulo) return j % kPhaseLimit;
    return std::clamp(j, -kPhaseLimit, kPhaseLimit);
}

// The limited phase of one axis: offset numerator n, brightness b, zoom z.
template <PhaseLimit L>
inline int32_t reflectionPhase(int32_t n, int32_t b, int32_t z) {
    return limitPhase<L>(phaseProduct(phaseQuotient(n, b), z));
}

// The offset numerator of column (or row) i in a dimension whose centre is
// `half`: i * 256 - half * 256, wrapping in 32 bits.
inline int32_t offsetNumerator(int32_t i, int32_t half) { return wrapMul(i - half, 256); }

// One row of a frame on the tables, for the span routines.
struct ReflectionRow {
    const int32_t* columns;  // the column table at its centre: indexed by limited phase
    const int32_t* rows;     // the row table likewise
    int32_t width;
    int32_t halfWidth;       // W / 2
    int32_t ny;              // the row's offset numerator
    // The first pixel of the source row by brightness, where the row has them
    // tabulated for the zoom it is mapped with.
    const size_t* rowSources = nullptr;
};

// The first pixel of the source row of a pixel of brightness b in the row.
template <PhaseLimit L>
inline size_t sourceRowStart(const ReflectionRow& r, int32_t b, int32_t z) {
    return size_t(r.rows[reflectionPhase<L>(r.ny, b, z)]) * size_t(r.width);
}

// Tabulates the row's source rows under zoom z for brightnesses 0..count-1
// into `table`: one division per brightness instead of one per pixel, where a
// row maps more pixels than there are brightnesses. The row is then mapped
// with zoom z only, and brightnesses below count only.
template <PhaseLimit L>
inline void tabulateRowSources(ReflectionRow& row, int32_t z, int count, size_t* table) {
    for (int32_t b = 0; b < count; ++b) table[b] = sourceRowStart<L>(row, b, z);
    row.rowSources = table;
}

// The source pixel (row * W + column) of pixel x of a row, with brightness b and zoom z.
template <PhaseLimit L>
inline size_t sourcePixel(const ReflectionRow& r, int32_t x, int32_t b, int32_t z) {
    const int32_t jx = reflectionPhase<L>(offsetNumerator(x, r.halfWidth), b, z);
    return (r.rowSources ? r.rowSources[b] : sourceRowStart<L>(r, b, z)) + size_t(r.columns[jx]);
}

// The source pixels of `count` pixels x0, x0 + 1, ... of a row, pixel i with
// brightness b[i]; every path gives the same pixels.
using SourceSpanFn = void (*)(const ReflectionRow& row, int32_t x0, const int32_t* b, int32_t z, int count,
                              size_t* source);

template <PhaseLimit L>
void sourceSpanGeneric(const ReflectionRow& row, int32_t x0, const int32_t* b, int32_t z, int count, size_t* source) {
    for (int i = 0; i < count; ++i) source[i] = sourcePixel<L>(row, x0 + i, b[i], z);
}

template <PhaseLimit L>
__attribute__((target("sse4.1"))) void sourceSpanSse41(const ReflectionRow& row, int32_t x0, const int32_t* b, int32_t z, int count, size_t* source);

// Pixels mapped at once: the effects keep a span's brightnesses and sources
// on the stack.
constexpr int kReflectionSpan = 256;

// fn(x0, count) over the spans of a row of `width` pixels.
template <class Fn>
inline void forEachSpan(int32_t width, Fn&& fn) {
    for (int32_t x0 = 0; x0 < width; x0 += kReflectionSpan) fn(x0, int(std::min<int32_t>(kReflectionSpan, width - x0)));
}

// The two tables of a frame format and the span routine of a limit, chosen once.
class ReflectionMap {
public:
    ReflectionMap(int32_t width, int32_t height, PhaseLimit limit);

    // Row y as the span routines see it.
    ReflectionRow row(int64_t y) const {
        return {fColumnTable.get() + fCenter, fRowTable.get() + fCenter, fWidth, fWidth / 2,
                offsetNumerator(int32_t(y), fHeight / 2)};
    }

    // Tabulates the row's source rows under zoom z for brightnesses 0..count-1.
    void tabulate(ReflectionRow& row, int32_t zoom, int count, size_t* table) const {
        if (fLimit == PhaseLimit::Modulo)
            tabulateRowSources<PhaseLimit::Modulo>(row, zoom, count, table);
        else
            tabulateRowSources<PhaseLimit::Clamp>(row, zoom, count, table);
    }

    // The source pixels of `count` pixels of a row from column x0 on, pixel i with brightness b[i].
    void sources(const ReflectionRow& row, int32_t x0, const int32_t* b, int32_t zoom, int count,
                 size_t* source) const {
        fSpan(row, x0, b, zoom, count, source);
    }

    const int32_t* columnTable() const { return fColumnTable.get(); }
    const int32_t* rowTable() const { return fRowTable.get(); }

private:
    int32_t fWidth, fHeight;
    PhaseLimit fLimit;
    int32_t fCenter;
    std::shared_ptr<const int32_t[]> fColumnTable;
    std::shared_ptr<const int32_t[]> fRowTable;
    SourceSpanFn fSpan;
};

}  // namespace vyr
