#pragma once

#include "framework/ui/layout/HFrameCheckComponent.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Task.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class RectTransform;
}

// Raises its event once per change of a watched rectangle's size, in the frame the change is seen (sizes
// are looked at once per frame, after the updates).
class HSizeChecker : public HFrameCheckComponent {
public:
    // The component's own rectangle when left unset.
    engine::Ref<engine::RectTransform> CheckTarget;
    engine::UIEvent<> OnCheckTargetResized;

    HSizeChecker() = default;
    HSizeChecker(const HSizeChecker& a_other)
        : HFrameCheckComponent(a_other),
          CheckTarget(a_other.CheckTarget),
          OnCheckTargetResized(a_other.OnCheckTargetResized) {}

    static void DescribeKind(engine::KindBuilder<HSizeChecker>& a_b);

    // Clearing the target ends the check.
    void OnDestroy() override;

protected:
    bool SetUpCheck() override;
    engine::FrameTask RunCheck() final;
    // The watched size has become a_vtSize in this frame: remembers it and raises the event. The next look
    // comes a frame after this has finished.
    virtual engine::Task<void> OnResizedAsync(engine::Vec2 a_vtSize);

    engine::Vec2 m_vtBeforeSize{};
    engine::Ref<engine::RectTransform> m_tranCheckTarget;
};

}  // namespace vesko
