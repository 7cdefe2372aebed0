/*
 * Builds the generic table of aura row rules, which works one pixel at a time, and hands out the
 * table in use. Each entry dispatches on pixel size through byChannels, so 3- and 4-byte frames
 * each run their own compiled loop and any other size writes nothing. The SSE4.1 rows call these
 * entries for the pixels left after their sixteen-pixel blocks.
 */
#include "aura.h"

#include "platform.h"

namespace vyr {

const AuraRows kAuraRowsGeneric = {
    [](const uint8_t* in, uint8_t* mask, size_t pixels, int channels, const ColourKey& key) {
        byChannels(channels, [&]<int Ch>() {
            for (size_t i = 0; i < pixels; ++i) mask[i] = keyOf(in + i * Ch, key);
        });
    },
    [](const uint8_t* in, const uint8_t* mask, const uint8_t* glow, uint8_t* out, size_t pixels, int channels,
       const HaloLook& look) {
        byChannels(channels, [&]<int Ch>() {
            for (size_t i = 0; i < pixels; ++i) haloPixel<Ch>(in + i * Ch, mask[i], glow[i], out + i * Ch, look);
        });
    },
    [](const uint8_t* in, const uint8_t* mask, const uint8_t* glow1, const uint8_t* glow2, uint8_t* out,
       size_t pixels, int channels, const TwoHaloLook& look) {
        byChannels(channels, [&]<int Ch>() {
            for (size_t i = 0; i < pixels; ++i)
                twoHaloPixel<Ch>(in + i * Ch, mask[i], glow1[i], glow2[i], out + i * Ch, look);
        });
    },
};

// The table is whichever pickPath returns from the generic table and what VYR_SSE41 makes of the
// SSE4.1 one.
const AuraRows& auraRows() { return *pickPath<const AuraRows*>(&kAuraRowsGeneric, VYR_SSE41(&kAuraRowsSse41)); }

}  // namespace vyr
