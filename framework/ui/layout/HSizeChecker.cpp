/*
 * Polls a rectangle's size once per frame and compares it with the last size seen. SetUpCheck
 * takes the starting size, RunCheck looks for a difference, and OnResizedAsync stores the new size
 * and raises the event.
 */
#include "framework/ui/layout/HSizeChecker.h"

#include "platform/engine/ui/RectTransform.h"

namespace vesko {

bool HSizeChecker::SetUpCheck() {
    if (!CheckTarget) CheckTarget.Reset(engine::RectTransform::Of(object()));
    m_tranCheckTarget = CheckTarget;
    if (!CheckTarget) return false;
    m_vtBeforeSize = CheckTarget->size();
    return true;
}

engine::FrameTask HSizeChecker::RunCheck() {
    for (;;) {
        engine::RectTransform* target = CheckTarget.Get();
        if (!target) co_return;
        // The first look reports nothing unless the size has changed since SetUpCheck stored it.
        if (const engine::Vec2 size = target->size(); !(size == m_vtBeforeSize)) {
            auto resized = OnResizedAsync(size);
            co_await resized;
        }
        co_await engine::NextFrame{};
    }
}

engine::Task<void> HSizeChecker::OnResizedAsync(engine::Vec2 a_vtSize) {
    // A listener that resizes the target again gets a second event on the next look.
    m_vtBeforeSize = a_vtSize;
    OnCheckTargetResized.Invoke();
    co_return;
}

void HSizeChecker::OnDestroy() { CheckTarget.Reset(); }

void HSizeChecker::DescribeKind(engine::KindBuilder<HSizeChecker>& a_b) {
    a_b.Field("CheckTarget", &HSizeChecker::CheckTarget)
        .Field("OnCheckTargetResized", &HSizeChecker::OnCheckTargetResized);
}

VESKO_COMPONENT(HSizeChecker);

}  // namespace vesko
