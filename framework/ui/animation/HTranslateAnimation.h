#pragma once

#include <any>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/animation/HQueuedAnimation.h"
#include "platform/engine/Registry.h"

namespace vesko {

// One move of HTranslateAnimation, all times in seconds; only x and y of the position change.
struct HTranslateAnimationItem {
    int nTranslateAnimationType = 0;  // 0 go to a position, 1 move by a distance
    float fDuration = 0;
    bool bLocalPos = true;  // local position, else world position
    // The destination, computed when the item is taken.
    float fTranslateTargetX = 0;
    float fTranslateTargetY = 0;
    // As queued: the destination (type 0) or the distance (type 1); once taken: the distance still to go.
    float fTranslateDeltaX = 0;
    float fTranslateDeltaY = 0;
    float fTranslateStartOffset = 0;  // start offset still to wait
    float fTranslateAfterDelay = 0;   // waited after arriving, before the callback
    float fTranlateDeltaPerSecondX = 0;
    float fTranlateDeltaPerSecondY = 0;
    float fTranslateRemainAfterDelay = 0;  // after-delay still to wait; 0 while moving
    // No duration to spread the move over: the first step after the offset arrives.
    bool bTranslateAtOnce = false;
    HRunnable::Func cbOnTranslateAnimationComplete;

    // Prepares a type 0 item taken with the object at (x, y): the distance to the queued destination, which
    // is still relative until the taker adds (x, y).
    void CalculatePos(float a_fCurPosX, float a_fCurPosY);
    // The same for the distance of a type 1 item.
    void CalculateRate(float a_fDeltaX, float a_fDeltaY);

    HRunnable::Func& Callback() { return cbOnTranslateAnimationComplete; }
};

// Moves its own object's x and y (z never changes), one queued item after the other, from wherever the
// object stands at each step, so a move by other means is carried along and the arrival snaps to the
// destination fixed when the item was taken. End callbacks run at the dispatcher's next pass, not inside the
// update.
class HTranslateAnimation : public HQueuedAnimation<HTranslateAnimationItem> {
public:
    using TranslateAnimationItem = HTranslateAnimationItem;

    float TargetPosX = 0;
    float TargetPosY = 0;
    bool IsLocalPos = false;

    HTranslateAnimation() = default;
    HTranslateAnimation(const HTranslateAnimation& a_other);

    // Both queue nothing for a negative duration.
    void AddGotoAnimation(float a_fTargetPosX, float a_fTargetPosY, float a_fDuration,
                          bool a_bLocalPos = false, float a_fTimeOffset = 0, float a_fAfterDelay = 0,
                          HRunnable::Func a_lintener = nullptr);
    void AddTranslateAnimation(float a_fDeltaX, float a_fDeltaY, float a_fDuration, bool a_bLocalPos = false,
                               float a_fTimeOffset = 0, float a_fAfterDelay = 0,
                               HRunnable::Func a_lintener = nullptr);

    // Calls the HRunnable::Func the object holds, when it holds a set one: the dispatcher's work item for an
    // end callback. It needs no component, so a callback still runs after its animation was destroyed.
    static void OnProcCallback(std::any a_obj);

    static void DescribeKind(engine::KindBuilder<HTranslateAnimation>& a_b);

private:
    void StartFromEditor() override;
    void Add(int a_nType, float a_fX, float a_fY, float a_fDuration, bool a_bLocalPos, float a_fTimeOffset,
             float a_fAfterDelay, HRunnable::Func a_lintener);
    void TakeItem(HTranslateAnimationItem& a_item) override;
    Step StepItem(HTranslateAnimationItem& a_item, float a_fFrameTime) override;
    Step Arrive(HTranslateAnimationItem& a_item);
    void DeliverCallback(HRunnable::Func a_cb) override;
};

}  // namespace vesko
