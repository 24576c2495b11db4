/*
 * Moves an object's x and y through queued items, each holding either a destination or a distance.
 * Both public Add forms fill the same kind of item. TakeItem turns it into a remaining distance, a
 * rate per axis and a fixed target, and StepItem then uses up the start offset, the distance and
 * the after-delay frame by frame. Arrive snaps to the target. End callbacks leave through the
 * dispatcher to a static function, so they do not depend on the component.
 */
#include "framework/ui/animation/HTranslateAnimation.h"

#include <algorithm>
#include <utility>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Object.h"

namespace vesko {

using engine::Vec3;

namespace {

Vec3 PositionOf(const engine::Object& a_object, bool a_bLocal) {
    return a_bLocal ? a_object.localPosition() : a_object.position();
}

// Reads the position first because setting it takes all three coordinates; z is passed back as it
// was.
void MoveTo(engine::Object& a_object, bool a_bLocal, float a_fX, float a_fY) {
    const Vec3 p = PositionOf(a_object, a_bLocal);
    if (a_bLocal)
        a_object.SetLocalPosition({a_fX, a_fY, p.z});
    else
        a_object.SetPosition({a_fX, a_fY, p.z});
}

}  // namespace

void HTranslateAnimationItem::CalculatePos(float a_fCurPosX, float a_fCurPosY) {
    CalculateRate(fTranslateDeltaX - a_fCurPosX, fTranslateDeltaY - a_fCurPosY);
}

// Target and remaining distance start out equal; TakeItem then adds the object's position to the
// target alone. An axis without a rate gets 0, and the whole move is then marked to arrive at
// once, even if the other axis has a rate.
void HTranslateAnimationItem::CalculateRate(float a_fDeltaX, float a_fDeltaY) {
    fTranslateDeltaX = fTranslateTargetX = a_fDeltaX;
    fTranslateDeltaY = fTranslateTargetY = a_fDeltaY;
    const auto x = detail::PerSecond(a_fDeltaX, fDuration);
    const auto y = detail::PerSecond(a_fDeltaY, fDuration);
    fTranlateDeltaPerSecondX = x.value_or(0.f);
    fTranlateDeltaPerSecondY = y.value_or(0.f);
    bTranslateAtOnce = !x || !y;
}

HTranslateAnimation::HTranslateAnimation(const HTranslateAnimation& a_other)
    : HQueuedAnimation(a_other),
      TargetPosX(a_other.TargetPosX),
      TargetPosY(a_other.TargetPosY),
      IsLocalPos(a_other.IsLocalPos) {}

void HTranslateAnimation::StartFromEditor() {
    AddGotoAnimation(TargetPosX, TargetPosY, Duration, IsLocalPos, Offset, 0);
}

void HTranslateAnimation::AddGotoAnimation(float a_fTargetPosX, float a_fTargetPosY, float a_fDuration,
                                           bool a_bLocalPos, float a_fTimeOffset, float a_fAfterDelay,
                                           HRunnable::Func a_lintener) {
    Add(0, a_fTargetPosX, a_fTargetPosY, a_fDuration, a_bLocalPos, a_fTimeOffset, a_fAfterDelay,
        std::move(a_lintener));
}

void HTranslateAnimation::AddTranslateAnimation(float a_fDeltaX, float a_fDeltaY, float a_fDuration,
                                                bool a_bLocalPos, float a_fTimeOffset, float a_fAfterDelay,
                                                HRunnable::Func a_lintener) {
    Add(1, a_fDeltaX, a_fDeltaY, a_fDuration, a_bLocalPos, a_fTimeOffset, a_fAfterDelay,
        std::move(a_lintener));
}

void HTranslateAnimation::Add(int a_nType, float a_fX, float a_fY, float a_fDuration, bool a_bLocalPos,
                              float a_fTimeOffset, float a_fAfterDelay, HRunnable::Func a_lintener) {
    // A refused duration drops the callback together with the item, so it is not called.
    if (!AcceptsDuration(a_fDuration, "translate")) return;
    HTranslateAnimationItem item;
    item.nTranslateAnimationType = a_nType;
    item.fDuration = a_fDuration;
    item.bLocalPos = a_bLocalPos;
    item.fTranslateDeltaX = a_fX;
    item.fTranslateDeltaY = a_fY;
    item.fTranslateStartOffset = a_fTimeOffset;
    item.fTranslateAfterDelay = a_fAfterDelay;
    item.cbOnTranslateAnimationComplete = std::move(a_lintener);
    QueueItem(std::move(item));
}

// Resolved here and not in Add, because items queued earlier may move the object first. With the
// object at x 2, a destination of 10 over 4 s leaves 8 to go at 2 per second, and the target of 8
// becomes 10 once x is added. A distance of 10 would give a target of 12.
void HTranslateAnimation::TakeItem(HTranslateAnimationItem& a_item) {
    const Vec3 p = PositionOf(object(), a_item.bLocalPos);
    if (a_item.nTranslateAnimationType == 0)
        a_item.CalculatePos(p.x, p.y);
    else
        a_item.CalculateRate(a_item.fTranslateDeltaX, a_item.fTranslateDeltaY);
    a_item.fTranslateTargetX += p.x;
    a_item.fTranslateTargetY += p.y;
}

HTranslateAnimation::Step HTranslateAnimation::StepItem(HTranslateAnimationItem& a_item, float a_fFrameTime) {
    // Positive only after Arrive, so this has to be tested first: the remaining distance is 0 by
    // then, and the next test would call Arrive again with a target already reset to 0.
    if (a_item.fTranslateRemainAfterDelay > 0) {
        a_item.fTranslateRemainAfterDelay -= a_fFrameTime;
        if (a_item.fTranslateRemainAfterDelay > 0) return Step::Running;
        a_item.fTranslateRemainAfterDelay = 0;
        return Step::Complete;
    }
    // With no distance to go the item arrives without waiting out its start offset.
    if (a_item.fTranslateDeltaX == 0 && a_item.fTranslateDeltaY == 0) return Arrive(a_item);
    if (a_item.fTranslateStartOffset > 0) {
        // The frame that uses up the offset does not move the object yet, and its surplus time is
        // dropped.
        a_item.fTranslateStartOffset = std::max(0.f, a_item.fTranslateStartOffset - a_fFrameTime);
        return Step::Running;
    }
    if (a_item.bTranslateAtOnce) return Arrive(a_item);
    const float stepX = a_item.fTranlateDeltaPerSecondX * a_fFrameTime;
    const float stepY = a_item.fTranlateDeltaPerSecondY * a_fFrameTime;
    const Vec3 p = PositionOf(object(), a_item.bLocalPos);
    MoveTo(object(), a_item.bLocalPos, p.x + stepX, p.y + stepY);
    const float restX = a_item.fTranslateDeltaX - stepX;
    const float restY = a_item.fTranslateDeltaY - stepY;
    // A negative product: that axis passed its destination.
    const float passedX = restX * a_item.fTranslateDeltaX;
    const float passedY = restY * a_item.fTranslateDeltaY;
    // With 1 left and a step of 1.5 the rest is -0.5, the product is negative and Arrive corrects
    // the overshoot. An axis with no distance gives 0, which ends the move only when the other
    // axis gives 0 too.
    if (passedX < 0 || passedY < 0 || (passedX == 0 && passedY == 0)) return Arrive(a_item);
    a_item.fTranslateDeltaX = restX;
    a_item.fTranslateDeltaY = restY;
    return Step::Running;
}

HTranslateAnimation::Step HTranslateAnimation::Arrive(HTranslateAnimationItem& a_item) {
    MoveTo(object(), a_item.bLocalPos, a_item.fTranslateTargetX, a_item.fTranslateTargetY);
    a_item.fTranslateTargetX = a_item.fTranslateTargetY = 0;
    a_item.fTranslateDeltaX = a_item.fTranslateDeltaY = 0;
    // The delay is counted from the next step on, and the item completes only when it has run out.
    if (a_item.fTranslateAfterDelay > 0) {
        a_item.fTranslateRemainAfterDelay = a_item.fTranslateAfterDelay;
        return Step::Running;
    }
    return Step::CompleteStillAnimating;
}

void HTranslateAnimation::DeliverCallback(HRunnable::Func a_cb) {
    HProcManager::RunOnMainThread(&HTranslateAnimation::OnProcCallback, std::any(std::move(a_cb)), 0, 0,
                                  "none");
}

void HTranslateAnimation::OnProcCallback(std::any a_obj) {
    // The pointer form of any_cast gives null for another type instead of throwing.
    const auto* cb = std::any_cast<HRunnable::Func>(&a_obj);
    if (cb && *cb) detail::CallGuarded("translate animation end callback", *cb);
}

void HTranslateAnimation::DescribeKind(engine::KindBuilder<HTranslateAnimation>& a_b) {
    a_b.Field("TargetPosX", &HTranslateAnimation::TargetPosX)
        .Field("TargetPosY", &HTranslateAnimation::TargetPosY)
        .Field("IsLocalPos", &HTranslateAnimation::IsLocalPos);
    DescribeQueued(a_b);
}

VESKO_COMPONENT(HTranslateAnimation);

}  // namespace vesko
