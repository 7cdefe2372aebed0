#include "params.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace vyr {

float clampParam(float v) {
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    return v;
}

void clampParams(ParamSlot* slots, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        // The clamped value goes back only over the value it came from: a
        // host thread's newer setParameter stands.
        std::atomic_ref<float> slot(slots[i].value);
        float v = slot.load(std::memory_order_relaxed);
        const float c = clampParam(v);
        if (std::memcmp(&c, &v, sizeof v) != 0) slot.compare_exchange_strong(v, c, std::memory_order_relaxed);
    }
}

float loadParam(const ParamSlot& slot) {
    return std::atomic_ref<float>(const_cast<float&>(slot.value)).load(std::memory_order_relaxed);
}

void storeParam(ParamSlot& slot, float value) {
    // A NaN with the bits of FF_FAIL would read as a failure: it becomes the plain quiet NaN.
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    if (bits == 0xFFFFFFFFu) bits = 0x7FC00000u;
    std::memcpy(&value, &bits, sizeof bits);
    std::atomic_ref<float>(slot.value).store(value, std::memory_order_relaxed);
}

int32_t truncateToInt32(double v) {
    // Written so that NaN fails the test as well.
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(v);
}

int32_t scaleParam(float v, float k) {
    const float product = v * k;
    return truncateToInt32(product);
}

int32_t scaleParamDouble(double v, double k) { return truncateToInt32(v * k); }

int32_t scaledBy(const Scaling& s, float v) {
    switch (s.kind) {
        case Scaling::Kind::Single: return scaleParam(v, float(s.factor));
        case Scaling::Kind::Double: return scaleParamDouble(double(v), s.factor);
        case Scaling::Kind::Unscaled: break;
    }
    return truncateToInt32(v);
}

void formatParamDisplay(float value, char (&field)[16]) {
    char text[64];
    int n = std::snprintf(text, sizeof text, "%f", double(value));
    if (n < 0 || n > 15) n = std::snprintf(text, sizeof text, "%e", double(value));
    if (n < 0) n = 0;
    if (n > 15) n = 15;
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, text, size_t(n));
    field[n] = '\0';
}

}  // namespace vyr
