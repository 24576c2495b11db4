#pragma once

#include <utility>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/animation/HQueuedAnimation.h"
#include "platform/engine/Math.h"
#include "platform/engine/Registry.h"

namespace vesko {

// One scaling of HScaleAnimation, all times in seconds; only x and y of the scale change.
struct HScaleAnimationItem {
    float fScaleAnimationTimeOffset = 0;              // start offset still to wait
    engine::Vec2 vtScaleAnimationAmountPerSecound{};  // (To - From) / duration, per axis
    engine::Vec2 vtScaleAnimationStart{};             // shown from the take until the first move
    engine::Vec2 vtScaleAnimationLast{};              // reached so far; starts at From
    engine::Vec2 vtScaleAnimationFrom{};
    engine::Vec2 vtScaleAnimationTo{};
    // No duration to spread the change over: the first step after the offset ends the item.
    bool bScaleAnimationAtOnce = false;
    HRunnable::Func cbOnScaleAnimationComplete;

    HRunnable::Func& Callback() { return cbOnScaleAnimationComplete; }
};

// Scales its own object's x and y (z never changes), one queued item after the other.
class HScaleAnimation : public HQueuedAnimation<HScaleAnimationItem> {
public:
    using ScaleAnimationItem = HScaleAnimationItem;

    float FromScale = 1;
    float ToScale = 1;

    HScaleAnimation() = default;
    HScaleAnimation(const HScaleAnimation& a_other);

    // Starts now: drops what was queued and playing, shows the start scale and queues the item. The float
    // forms use their value for x and y.
    void ScaleAnimation(engine::Vec2 a_vtStartScale, engine::Vec2 a_vtFromScale, engine::Vec2 a_vtToScale,
                        float a_fDuration, float a_fTimeOffset = 0,
                        HRunnable::Func a_cbAnimationComplete = nullptr);
    void ScaleAnimation(float a_fStartScale, float a_fFromScale, float a_fToScale, float a_fDuration,
                        float a_fTimeOffset = 0, HRunnable::Func a_cbAnimationComplete = nullptr) {
        ScaleAnimation(Both(a_fStartScale), Both(a_fFromScale), Both(a_fToScale), a_fDuration, a_fTimeOffset,
                       std::move(a_cbAnimationComplete));
    }
    // Queues nothing for a negative duration; the scales are not clamped.
    void AddScaleAnimation(engine::Vec2 a_vtStartScale, engine::Vec2 a_vtFromScale, engine::Vec2 a_vtToScale,
                           float a_fDuration, float a_fTimeOffset = 0,
                           HRunnable::Func a_cbAnimationComplete = nullptr);
    void AddScaleAnimation(float a_fStartScale, float a_fFromScale, float a_fToScale, float a_fDuration,
                           float a_fTimeOffset = 0, HRunnable::Func a_cbAnimationComplete = nullptr) {
        AddScaleAnimation(Both(a_fStartScale), Both(a_fFromScale), Both(a_fToScale), a_fDuration,
                          a_fTimeOffset, std::move(a_cbAnimationComplete));
    }

    static void DescribeKind(engine::KindBuilder<HScaleAnimation>& a_b);

private:
    static engine::Vec2 Both(float a_f) { return {a_f, a_f}; }

    void StartFromEditor() override;
    void TakeItem(HScaleAnimationItem& a_item) override;
    Step StepItem(HScaleAnimationItem& a_item, float a_fFrameTime) override;
    void SetScale(engine::Vec2 a_vt);
};

}  // namespace vesko
