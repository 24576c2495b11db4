/*
 * Turns fade requests into queued items and moves them at constant speed. AlphaAnimation clears
 * what was there and goes on through AddAlphaAnimation, which works out the speed and queues the
 * item. TakeItem then shows an item's first value, and StepItem advances it until it answers
 * Complete.
 */
#include "framework/ui/animation/HAlphaAnimationBase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vesko {

HAlphaAnimationBase::HAlphaAnimationBase(const HAlphaAnimationBase& a_other)
    : HQueuedAnimation(a_other),
      FromAlpha(a_other.FromAlpha),
      ToAlpha(a_other.ToAlpha),
      IncludeChildren(a_other.IncludeChildren) {}

void HAlphaAnimationBase::StartFromEditor() {
    AlphaAnimation(FromAlpha, FromAlpha, ToAlpha, Duration, Offset);
}

bool HAlphaAnimationBase::AlphaAnimation(float a_fStartAlpha, float a_fFromAlpha, float a_fToAlpha,
                                         float a_fDuration, float a_fTimeOffset,
                                         HRunnable::Func a_cbAnimationComplete) {
    // The old items are gone and the start alpha is shown even when the add below refuses the
    // duration.
    ClearAnimation();
    GatherTargets();
    SetTargetsAlpha(a_fStartAlpha);
    return AddAlphaAnimation(a_fStartAlpha, a_fFromAlpha, a_fToAlpha, a_fDuration, a_fTimeOffset,
                             std::move(a_cbAnimationComplete));
}

bool HAlphaAnimationBase::AddAlphaAnimation(float, float a_fFromAlpha, float a_fToAlpha, float a_fDuration,
                                            float a_fTimeOffset, HRunnable::Func a_cbAnimationComplete) {
    if (!AcceptsDuration(a_fDuration, "alpha")) return false;
    GatherTargets();
    HAlphaAnimationItem item;
    item.fAlphaAnimationFrom = std::clamp(a_fFromAlpha, 0.f, 1.f);
    item.fAlphaAnimationTo = std::clamp(a_fToAlpha, 0.f, 1.f);
    item.fAlphaAnimationLast = item.fAlphaAnimationFrom;
    item.fAlphaAnimationTimeOffset = a_fTimeOffset;
    // The rate is signed: from 1 to 0 over 0.5 seconds gives -2 per second.
    const auto rate = detail::PerSecond(item.fAlphaAnimationTo - item.fAlphaAnimationFrom, a_fDuration);
    item.fAlphaAnimationAmountPerSecound = rate.value_or(0.f);
    item.bAlphaAnimationAtOnce = !rate;
    item.cbOnAlphaAnimationComplete = std::move(a_cbAnimationComplete);
    QueueItem(std::move(item));
    return true;
}

void HAlphaAnimationBase::TakeItem(HAlphaAnimationItem& a_item) {
    SetTargetsAlpha(a_item.fAlphaAnimationFrom);
}

HAlphaAnimationBase::Step HAlphaAnimationBase::StepItem(HAlphaAnimationItem& a_item, float a_fFrameTime) {
    const float from = a_item.fAlphaAnimationFrom;
    const float to = a_item.fAlphaAnimationTo;
    // With equal ends there is nothing to wait for, so even the offset is skipped and the first
    // step completes the item.
    if (from != to) {
        if (a_item.fAlphaAnimationTimeOffset > 0) {
            // Time beyond the offset is not carried over: 0.1 left and a frame of 0.25 still moves
            // nothing until the next step.
            a_item.fAlphaAnimationTimeOffset -= a_fFrameTime;
            return Step::Running;
        }
        if (!a_item.bAlphaAnimationAtOnce) {
            const float value =
                a_item.fAlphaAnimationLast + a_item.fAlphaAnimationAmountPerSecound * a_fFrameTime;
            // Comparing distances from the start lets fades up and down share one test. Reaching
            // or passing the end falls through to the exact end value.
            if (std::fabs(value - from) < std::fabs(to - from)) {
                SetTargetsAlpha(value);
                a_item.fAlphaAnimationLast = value;
                return Step::Running;
            }
        }
    }
    SetTargetsAlpha(to);
    return Step::Complete;
}

}  // namespace vesko
