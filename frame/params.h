// Parameter slots: the constant table of a plug-in and the live values of an
// instance, with the two rules by which effects read them.
#pragma once

#include <cstdint>

namespace vyr {

struct ParamConst {
    float defaultValue;
    char name[16];  // NUL-padded, at most 15 characters
};

struct ParamSlot {
    float value;
    char displayValue[16];
};

static_assert(sizeof(ParamConst) == 20 && sizeof(ParamSlot) == 20);

// Forces every value into [0, 1] and writes it back; NaN stays NaN.
void clampParams(ParamSlot* slots, uint32_t count);

// The integer form of a clamped value: v * k in single precision, truncated
// toward zero. NaN or a product outside int32 gives INT32_MIN (0x80000000).
int32_t scaleParam(float v, float k);

// The same rule with the product formed in double precision.
int32_t scaleParamDouble(double v, double k);

// Writes the "%f" text of a value into a 16-byte field: the text, its NUL and
// spaces up to the 16th byte. A value whose "%f" text needs more than 15
// characters is shown in "%e" form instead, which always fits.
void formatParamDisplay(float value, char (&field)[16]);

}  // namespace vyr
