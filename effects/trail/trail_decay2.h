// VyrTrailDecay2: every byte is compared with the same byte of the previous
// frame and has its own threshold, fade, mix, front and back value.
#pragma once

#include "trail_effect.h"

namespace vyr {

// Byte-keyed trail: each byte is tested against the same byte of the previous frame and draws all
// five of its parameters from its own slot in each family.
class TrailDecay2 : public TrailEffect {
public:
    // Five families of four parameters, each in the order Red, Green, Blue, Alpha.
    enum Param {
        // trailParams adds an offset of 0 to 3 to each family's Red value, so a row inserted or
        // removed inside a block shifts every later family and misassigns the bytes.
        kRangeRed, kRangeGreen, kRangeBlue, kRangeAlpha,
        kLifeFadeRed, kLifeFadeGreen, kLifeFadeBlue, kLifeFadeAlpha,
        kInpMixRed, kInpMixGreen, kInpMixBlue, kInpMixAlpha,
        kFrontRed, kFrontGreen, kFrontBlue, kFrontAlpha,
        kBackRed, kBackGreen, kBackBlue, kBackAlpha,
        // kAlphaMode and kAmount come after the families and are handed to the base class.
        kAlphaMode, kAmount, kParamCount
    };
    // Rows must follow the enum order: kParams is indexed by enum value, and trailLimitsOf reads
    // the Red row of each family.
    static constexpr ParamConst kParams[] = {
        {kRangeRed, "Range Red", 0.7f, scale(32)},           {kRangeGreen, "Range Green", 0.5f, scale(32)},
        {kRangeBlue, "Range Blue", 0.4f, scale(32)},         {kRangeAlpha, "Range Alpha", 0.4f, scale(32)},
        {kLifeFadeRed, "Life Fade Red", 0.06f, scale(64)},   {kLifeFadeGreen, "Life Fade Green", 0.03f, scale(64)},
        {kLifeFadeBlue, "Life Fade Blue", 0.02f, scale(64)}, {kLifeFadeAlpha, "Life Fade Alpha", 0.06f, scale(64)},
        {kInpMixRed, "Inp Mix Red", 0.5f, scale(255)},       {kInpMixGreen, "Inp Mix Green", 0.5f, scale(255)},
        {kInpMixBlue, "Inp Mix Blue", 0.5f, scale(255)},     {kInpMixAlpha, "Inp Mix Alpha", 0.5f, scale(255)},
        {kFrontRed, "Front Red", 0.3f, scale(255)},          {kFrontGreen, "Front Green", 0.3f, scale(255)},
        {kFrontBlue, "Front Blue", 0.3f, scale(255)},        {kFrontAlpha, "Front Alpha", 1.0f, scale(255)},
        {kBackRed, "Back Red", 0.3f, scale(255)},            {kBackGreen, "Back Green", 0.3f, scale(255)},
        {kBackBlue, "Back Blue", 0.3f, scale(255)},          {kBackAlpha, "Back Alpha", 1.0f, scale(255)},
        {kAlphaMode, "Alpha Mode", 0.75f, scale(2)},         {kAmount, "FX Amount", 1.0f, scale(255)},
    };
    // Each family's Red row stands for its other three rows, which share its scale; Front and Back
    // both scale by 255.
    static constexpr TrailLimits kLimits =
        trailLimitsOf(kParams[kRangeRed], kParams[kLifeFadeRed], kParams[kInpMixRed], kParams[kFrontRed]);
    // E.g. fade scale 64 gives 64 * 255 = 16320, which fits the signed 16-bit fade product.
    static_assert(lanesHold(kLimits));

    // TrailKey::Byte makes each byte its own key instead of the pixel's grey level.
    explicit TrailDecay2(const EffectSetup& setup)
        : TrailEffect(setup, TrailKey::Byte, kAlphaMode, kAmount, kLimits) {}

private:
    TrailParams trailParams() const override;
};

}  // namespace vyr
