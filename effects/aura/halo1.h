// VyrHalo1: space within a colour range of the background shows a glowing
// aura around everything else. Objects keep their colour, pulled toward the
// background by "BkgrBlendIn"; space shows the glow colour at the glow level.
#pragma once

#include "aura_effect.h"

namespace vyr {

class Halo1 : public AuraEffect {
public:
    enum Param {
        kGlowFine, kGlowCoarse, kGlowMul, kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity,
        kGlowRed, kGlowGreen, kGlowBlue, kBkgrBlendIn, kParamCount
    };
    static constexpr ParamConst kParams[] = {
        // The radius is formed from both: 256 * "Glow Coarse" + 32 * "Glow Fine".
        {kGlowFine, "Glow Fine", 0.0f, kUnscaled},
        {kGlowCoarse, "Glow Coarse", 0.15f, kUnscaled},
        {kGlowMul, "Glow Mul", 0.15f, scale(4096)},
        {kBkgrRed, "Bkgr Red", 0.0f, scale(255)},
        {kBkgrGreen, "Bkgr Green", 0.0f, scale(255)},
        {kBkgrBlue, "Bkgr Blue", 0.0f, scale(255)},
        {kBkgrSimilarity, "Bkgr Similarity", 0.1f, scale(128)},
        {kGlowRed, "Glow Red", 1.0f, scale(255)},
        {kGlowGreen, "Glow Green", 0.9f, scale(255)},
        {kGlowBlue, "Glow Blue", 0.45f, scale(255)},
        {kBkgrBlendIn, "BkgrBlendIn", 0.0f, scale(255)},
    };

    explicit Halo1(const EffectSetup& setup) : AuraEffect(setup, 1) {}
    void render(const FrameView& f) override;

protected:
    static constexpr int32_t kMaxRadius = 288;

    // trunc(256 * "Glow Coarse" + 32 * "Glow Fine"), the sum in single precision, truncated once.
    int32_t glowRadius() const;
    HaloLook haloLook() const;

    // The key with the blur along the rows, the blur down the columns, then
    // output(i, n), the output stage of the n pixels from pixel i on.
    template <class Output>
    void renderAura(const FrameView& f, const Output& output) const {
        const int32_t r = glowRadius();
        runPasses(keyPass(f, colourKey(kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity), r), glowPass(r),
                  outputPass(f, output));
    }
};

}  // namespace vyr
