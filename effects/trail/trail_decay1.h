// VyrTrailDecay1: pixels whose grey level changed since the previous frame
// are stamped in a front colour; the rest of the trail fades toward a back
// colour.
#pragma once

#include "trail_effect.h"

namespace vyr {

// Grey-keyed trail: one grey change decision per pixel, with threshold, fade and mix shared by all
// four bytes and only front and back chosen per byte.
class TrailDecay1 : public TrailEffect {
public:
    // The enum values index kParams and are the numbers passed to scaled; colours are listed Red,
    // Green, Blue, which trailParams reorders to bytes B, G, R.
    enum Param {
        kDetectRange, kLifeFade, kInputMix,
        kFrontRed, kFrontGreen, kFrontBlue,
        kBackRed, kBackGreen, kBackBlue,
        kFrontAlpha, kBackAlpha, kAlphaMode, kAmount, kParamCount
    };
    // Rows stay in enum order, since kParams is indexed by enum value; each row's scale factor is
    // also the limit the SSE4.1 check uses.
    static constexpr ParamConst kParams[] = {
        {kDetectRange, "Detect Range", 0.5f, scale(32)},
        {kLifeFade, "Life Fade", 0.05f, scale(64)},
        {kInputMix, "Input Mix", 0.5f, scale(255)},
        {kFrontRed, "Front Col Red", 1.0f, scale(255)},
        {kFrontGreen, "Front Col Green", 1.0f, scale(255)},
        {kFrontBlue, "Front Col Blue", 1.0f, scale(255)},
        {kBackRed, "Back Col Red", 0.0f, scale(255)},
        {kBackGreen, "Back Col Green", 0.0f, scale(255)},
        {kBackBlue, "Back Col Blue", 0.0f, scale(255)},
        {kFrontAlpha, "Front Col Alpha", 1.0f, scale(255)},
        {kBackAlpha, "Back Col Alpha", 0.0f, scale(255)},
        {kAlphaMode, "Alpha Mode", 0.75f, scale(2)},
        {kAmount, "FX Amount", 1.0f, scale(255)},
    };
    // Front Red stands for every colour row, since all of them scale by 255.
    static constexpr TrailLimits kLimits =
        trailLimitsOf(kParams[kDetectRange], kParams[kLifeFade], kParams[kInputMix], kParams[kFrontRed]);
    // Stops the build if a scale factor outgrows the lanes, e.g. Life Fade 64 gives 64 * 255 =
    // 16320, within 32767.
    static_assert(lanesHold(kLimits));

    // kAlphaMode and kAmount tell the base which rows give the alpha mode and the output mix.
    explicit TrailDecay1(const EffectSetup& setup)
        : TrailEffect(setup, TrailKey::Grey, kAlphaMode, kAmount, kLimits) {}

private:
    TrailParams trailParams() const override;
};

}  // namespace vyr
