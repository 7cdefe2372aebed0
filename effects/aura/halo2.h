// VyrHalo2: VyrHalo1's aura image mixed by "Feedback" with the input of the
// previous frame, which the effect keeps.
#pragma once

#include "blend.h"
#include "halo1.h"
#include "param_rows.h"

namespace vyr {

class Halo2 : public Halo1 {
public:
    enum Param { kFeedback = Halo1::kParamCount, kParamCount };
    static constexpr auto kRows = appendRow(Halo1::kParams, {kFeedback, "Feedback", 0.2f, scale(255)});
    static constexpr const ParamConst (&kParams)[kParamCount] = kRows.rows;

    explicit Halo2(const EffectSetup& setup);
    void render(const FrameView& f) override;

protected:
    FrameBuffer fPrevFrame;  // the input of the previous frame; zeros before the first
    const detail::ComposeRowFn fMixRow;
};

}  // namespace vyr
