/*
 * Animates the x and y scale of the component's own object through queued items. ScaleAnimation
 * replaces whatever is queued or running, while AddScaleAnimation appends. The inherited Update
 * passes an item to TakeItem once and then to StepItem until that reports completion. Speeds are
 * worked out at queueing, so a step only adds and compares.
 */
#include "framework/ui/animation/HScaleAnimation.h"

#include <cmath>
#include <utility>

#include "platform/engine/Object.h"

namespace vesko {

using engine::Vec2;

HScaleAnimation::HScaleAnimation(const HScaleAnimation& a_other)
    : HQueuedAnimation(a_other), FromScale(a_other.FromScale), ToScale(a_other.ToScale) {}

void HScaleAnimation::StartFromEditor() { ScaleAnimation(FromScale, FromScale, ToScale, Duration, Offset); }

void HScaleAnimation::ScaleAnimation(Vec2 a_vtStartScale, Vec2 a_vtFromScale, Vec2 a_vtToScale,
                                     float a_fDuration, float a_fTimeOffset,
                                     HRunnable::Func a_cbAnimationComplete) {
    ClearAnimation();
    // Set here as well as in TakeItem, because the queue is not read before the next update.
    SetScale(a_vtStartScale);
    AddScaleAnimation(a_vtStartScale, a_vtFromScale, a_vtToScale, a_fDuration, a_fTimeOffset,
                      std::move(a_cbAnimationComplete));
}

void HScaleAnimation::AddScaleAnimation(Vec2 a_vtStartScale, Vec2 a_vtFromScale, Vec2 a_vtToScale,
                                        float a_fDuration, float a_fTimeOffset,
                                        HRunnable::Func a_cbAnimationComplete) {
    if (!AcceptsDuration(a_fDuration, "scale")) return;
    HScaleAnimationItem item;
    item.fScaleAnimationTimeOffset = a_fTimeOffset;
    item.vtScaleAnimationStart = a_vtStartScale;
    item.vtScaleAnimationFrom = a_vtFromScale;
    item.vtScaleAnimationTo = a_vtToScale;
    item.vtScaleAnimationLast = a_vtFromScale;
    // From 1 to 3 in 2 s gives 1 per second. A zero duration gives no speed, even on an unchanged
    // axis (0 / 0), and marks the item to finish in one step.
    const auto x = detail::PerSecond(a_vtToScale.x - a_vtFromScale.x, a_fDuration);
    const auto y = detail::PerSecond(a_vtToScale.y - a_vtFromScale.y, a_fDuration);
    item.vtScaleAnimationAmountPerSecound = {x.value_or(0.f), y.value_or(0.f)};
    item.bScaleAnimationAtOnce = !x || !y;
    item.cbOnScaleAnimationComplete = std::move(a_cbAnimationComplete);
    QueueItem(std::move(item));
}

// The z scale is read back and kept.
void HScaleAnimation::SetScale(Vec2 a_vt) {
    engine::Object& o = object();
    const engine::Vec3 s = o.localScale();
    o.SetLocalScale({a_vt.x, a_vt.y, s.z});
}

void HScaleAnimation::TakeItem(HScaleAnimationItem& a_item) { SetScale(a_item.vtScaleAnimationStart); }

HScaleAnimation::Step HScaleAnimation::StepItem(HScaleAnimationItem& a_item, float a_fFrameTime) {
    // Equal scales are tested before the offset, so such an item completes without waiting for it.
    const Vec2 from = a_item.vtScaleAnimationFrom;
    const Vec2 to = a_item.vtScaleAnimationTo;
    // Nothing to change on either axis: done at once, the start scale left as it is.
    if (from == to) return Step::Complete;
    // The update that uses up the offset does not move the scale yet: an offset of 0.1 s with
    // frames of 0.06 s waits two updates and moves on the third.
    if (a_item.fScaleAnimationTimeOffset > 0) {
        a_item.fScaleAnimationTimeOffset -= a_fFrameTime;
        return Step::Running;
    }
    if (!a_item.bScaleAnimationAtOnce) {
        const Vec2 value =
            a_item.vtScaleAnimationLast + a_item.vtScaleAnimationAmountPerSecound * a_fFrameTime;
        // The axis that changes most ends the item; the other one gets there at the same time.
        const bool useX = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y);
        // Absolute values make the test work for shrinking too. From 1 to 3 at 1 per second and
        // 0.5 s frames, 1.5, 2 and 2.5 are shown; the fourth step has moved the full 2 and ends
        // the item.
        const float moved = useX ? value.x - from.x : value.y - from.y;
        const float distance = useX ? to.x - from.x : to.y - from.y;
        if (std::fabs(moved) < std::fabs(distance)) {
            SetScale(value);
            a_item.vtScaleAnimationLast = value;
            return Step::Running;
        }
    }
    // Writes the exact target, so a long last frame cannot overshoot it.
    SetScale(to);
    return Step::Complete;
}

void HScaleAnimation::DescribeKind(engine::KindBuilder<HScaleAnimation>& a_b) {
    a_b.Field("FromScale", &HScaleAnimation::FromScale).Field("ToScale", &HScaleAnimation::ToScale);
    DescribeQueued(a_b);
}

VESKO_COMPONENT(HScaleAnimation);

}  // namespace vesko
