/*
 * Makes a content size fitter compute again after a resize by switching it across one frame. Setup
 * looks for a fitter on the parent when none is assigned, and the resize coroutine disables it,
 * waits for the end of the frame and enables it again.
 */
#include "framework/ui/layout/HContentsSizeFitterAssist.h"

#include "platform/engine/Object.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/RectTransform.h"

namespace vesko {

bool HContentsSizeFitterAssist::SetUpCheck() {
    if (!HSizeChecker::SetUpCheck()) return false;
    if (!UpdateTarget)
        if (engine::Object* parent = object().parent())
            UpdateTarget.Reset(parent->GetComponent<engine::ContentSizeFitter>());
    return true;
}

engine::Task<void> HContentsSizeFitterAssist::OnResizedAsync(engine::Vec2) {
    if (engine::ContentSizeFitter* fitter = UpdateTarget.Get()) fitter->SetEnabled(false);
    OnCheckTargetResized.Invoke();
    co_await engine::EndOfFrame{};
    // Looked up again because the fitter may have gone away during the wait.
    if (engine::ContentSizeFitter* fitter = UpdateTarget.Get()) {
        fitter->SetEnabled(true);
        if (engine::RectTransform* rect = engine::RectTransform::Of(fitter->object()))
            rect->ForceUpdateRectTransforms();
    }
    OnUpdateTargetResized.Invoke();
    // Stored last, so the size left by the fitter and the listeners becomes the remembered one.
    if (engine::RectTransform* watched = CheckTarget.Get()) m_vtBeforeSize = watched->size();
}

void HContentsSizeFitterAssist::DescribeKind(engine::KindBuilder<HContentsSizeFitterAssist>& a_b) {
    a_b.Base<HSizeChecker>()
        .Field("UpdateTarget", &HContentsSizeFitterAssist::UpdateTarget)
        .Field("OnUpdateTargetResized", &HContentsSizeFitterAssist::OnUpdateTargetResized);
}

VESKO_COMPONENT(HContentsSizeFitterAssist);

}  // namespace vesko
