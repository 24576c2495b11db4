#pragma once

#include "framework/ui/layout/HSizeChecker.h"
#include "platform/engine/Ref.h"
#include "platform/engine/UIEvent.h"

namespace vesko {

namespace engine {
class ContentSizeFitter;
}

// When the watched rectangle changes size, switches a content size fitter off and, at the end of that
// frame, on again so that it recomputes from the new size; both moments are reported, in the same frame.
class HContentsSizeFitterAssist : public HSizeChecker {
public:
    // The fitter on the parent object when left unset (none when the parent has none).
    engine::Ref<engine::ContentSizeFitter> UpdateTarget;
    engine::UIEvent<> OnUpdateTargetResized;

    HContentsSizeFitterAssist() = default;
    HContentsSizeFitterAssist(const HContentsSizeFitterAssist& a_other)
        : HSizeChecker(a_other),
          UpdateTarget(a_other.UpdateTarget),
          OnUpdateTargetResized(a_other.OnUpdateTargetResized) {}

    static void DescribeKind(engine::KindBuilder<HContentsSizeFitterAssist>& a_b);

private:
    bool SetUpCheck() override;
    // The fitter goes off, and on again at the end of the frame; the size is taken as it is then.
    engine::Task<void> OnResizedAsync(engine::Vec2 a_vtSize) override;
};

}  // namespace vesko
