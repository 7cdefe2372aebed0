// Parameter slots: the constant rows of a plug-in's parameters and the live
// values of an instance, with the two rules by which effects read them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vyr {

// How a clamped value becomes the number an effect computes with.
struct Scaling {
    enum class Kind : uint8_t { Single, Double, Unscaled };
    Kind kind;
    double factor;
};

// trunc(v * k) formed in single precision.
constexpr Scaling scale(float k) { return {Scaling::Kind::Single, double(k)}; }
// trunc(v * k) formed in double precision.
constexpr Scaling scaleDouble(double k) { return {Scaling::Kind::Double, k}; }
// The clamped value itself, as a float.
constexpr Scaling kUnscaled{Scaling::Kind::Unscaled, 1.0};

// One parameter, declared once: its slot index, its name (at most 15
// characters, NUL-padded), its default and its scaling.
struct ParamConst {
    int id;
    char name[16];
    float defaultValue;
    Scaling scaling;
};

// True when row i has id i: tables are checked with a static_assert.
template <size_t N>
constexpr bool idsInOrder(const ParamConst (&rows)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (rows[i].id != int(i)) return false;
    return true;
}

struct ParamSlot {
    float value;
    char displayValue[16];
};

// Forces every value into [0, 1] and writes it back; NaN stays NaN. A value
// set on another thread meanwhile is never overwritten.
void clampParams(ParamSlot* slots, uint32_t count);

// A slot's value, read and written whole while another thread may render.
float loadParam(const ParamSlot& slot);
void storeParam(ParamSlot& slot, float value);
float clampParam(float v);

// v truncated toward zero; NaN or a value outside int32 gives INT32_MIN
// (0x80000000). Every float is a double exactly, so floats take it too.
int32_t truncateToInt32(double v);

// The integer form of a clamped value: v * k in single precision, truncated
// toward zero. NaN or a product outside int32 gives INT32_MIN (0x80000000).
int32_t scaleParam(float v, float k);

// The same rule with the product formed in double precision.
int32_t scaleParamDouble(double v, double k);

// A value by its row's scaling (the unscaled kind truncates the value itself).
int32_t scaledBy(const Scaling& s, float v);

// Writes the "%f" text of a value into a 16-byte field: the text, its NUL and
// spaces up to the 16th byte. A value whose "%f" text needs more than 15
// characters is shown in "%e" form instead, which always fits.
void formatParamDisplay(float value, char (&field)[16]);

}  // namespace vyr
