#pragma once

#include <vector>

#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/animation/HQueuedAnimation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace vesko {

// One fade of the alpha fades, all times in seconds.
struct HAlphaAnimationItem {
    float fAlphaAnimationTimeOffset = 0;        // start offset still to wait
    float fAlphaAnimationAmountPerSecound = 0;  // (To - From) / duration
    float fAlphaAnimationLast = 0;              // the value reached so far; starts at From
    float fAlphaAnimationFrom = 0;
    float fAlphaAnimationTo = 0;
    // No duration to spread the change over: the first step after the offset ends the item.
    bool bAlphaAnimationAtOnce = false;
    HRunnable::Func cbOnAlphaAnimationComplete;

    HRunnable::Func& Callback() { return cbOnAlphaAnimationComplete; }
};

// Fades the alpha of the targets a subclass gathers (red, green and blue kept), one queued item after the
// other. The targets gathered by the latest call serve every item; without any the items still play and
// call back.
class HAlphaAnimationBase : public HQueuedAnimation<HAlphaAnimationItem> {
public:
    using AlphaAnimationItem = HAlphaAnimationItem;

    float FromAlpha = 1;
    float ToAlpha = 1;
    bool IncludeChildren = true;

    // Starts now: drops what was queued and playing, gathers the targets, shows the start alpha (not
    // clamped) and queues the item; answers the add's result.
    bool AlphaAnimation(float a_fStartAlpha, float a_fFromAlpha, float a_fToAlpha, float a_fDuration,
                        float a_fTimeOffset = 0, HRunnable::Func a_cbAnimationComplete = nullptr);
    // False, queuing nothing, for a negative duration; otherwise gathers the targets again, clamps from and
    // to into 0..1 and queues the item. The start alpha is not used here.
    bool AddAlphaAnimation(float a_fStartAlpha, float a_fFromAlpha, float a_fToAlpha, float a_fDuration,
                           float a_fTimeOffset = 0, HRunnable::Func a_cbAnimationComplete = nullptr);

    // The editor fields and methods both fades register.
    template <class T>
    static void DescribeFields(engine::KindBuilder<T>& a_b) {
        a_b.Field("FromAlpha", &HAlphaAnimationBase::FromAlpha)
            .Field("ToAlpha", &HAlphaAnimationBase::ToAlpha)
            .Field("IncludeChildren", &HAlphaAnimationBase::IncludeChildren);
        DescribeQueued(a_b);
    }

protected:
    HAlphaAnimationBase() = default;
    HAlphaAnimationBase(const HAlphaAnimationBase& a_other);

    virtual void GatherTargets() = 0;
    virtual void SetTargetsAlpha(float a_fAlpha) = 0;

    // The components of that kind on the object, and on its active descendants when asked.
    template <class T>
    static std::vector<engine::Ref<T>> Targets(const engine::Object& a_object, bool a_bIncludeChildren) {
        std::vector<engine::Ref<T>> out;
        for (T* t : a_object.GetComponents<T>()) out.emplace_back(t);
        if (!a_bIncludeChildren) return out;
        for (size_t i = 0; i < a_object.childCount(); ++i)
            for (T* t : a_object.GetChild(i)->GetComponentsInChildren<T>(false)) out.emplace_back(t);
        return out;
    }

    // Red, green and blue kept; targets gone since they were gathered are skipped.
    template <class T>
    static void SetAlpha(const std::vector<engine::Ref<T>>& a_targets, float a_fAlpha) {
        for (const auto& ref : a_targets)
            if (T* t = ref.Get()) {
                engine::Color c = t->color();
                c.a = a_fAlpha;
                t->SetColor(c);
            }
    }

private:
    void StartFromEditor() override;
    void TakeItem(HAlphaAnimationItem& a_item) override;
    Step StepItem(HAlphaAnimationItem& a_item, float a_fFrameTime) override;
};

}  // namespace vesko
