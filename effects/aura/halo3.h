// VyrHalo3: two auras of their own size and colour around the objects, aura 1
// laid over aura 2 with its glow level as opacity. Objects stay as they are.
#pragma once

#include "aura_effect.h"

namespace vyr {

class Halo3 : public AuraEffect {
public:
    enum Param {
        kGlow1Adjust, kGlow2Adjust, kBkgrRed, kBkgrGreen, kBkgrBlue, kBkgrSimilarity,
        kGlow1Red, kGlow1Green, kGlow1Blue, kGlow2Red, kGlow2Green, kGlow2Blue, kParamCount
    };
    static constexpr ParamConst kParams[] = {
        // Each sets its aura's radius (256 times) and gain (4096 times).
        {kGlow1Adjust, "Glow 1 Adjust", 0.14f, kUnscaled},
        {kGlow2Adjust, "Glow 2 Adjust", 0.18f, kUnscaled},
        {kBkgrRed, "Bkgr Red", 0.0f, scale(255)},
        {kBkgrGreen, "Bkgr Green", 0.0f, scale(255)},
        {kBkgrBlue, "Bkgr Blue", 0.0f, scale(255)},
        {kBkgrSimilarity, "Bkgr Similarity", 0.1f, scale(128)},
        {kGlow1Red, "Glow 1 Red", 1.0f, scale(255)},
        {kGlow1Green, "Glow 1 Green", 0.9f, scale(255)},
        {kGlow1Blue, "Glow 1 Blue", 0.45f, scale(255)},
        {kGlow2Red, "Glow 2 Red", 0.2f, scale(255)},
        {kGlow2Green, "Glow 2 Green", 0.2f, scale(255)},
        {kGlow2Blue, "Glow 2 Blue", 1.0f, scale(255)},
    };

    explicit Halo3(const EffectSetup& setup) : AuraEffect(setup, 2) {}
    void render(const FrameView& f) override;
};

}  // namespace vyr
