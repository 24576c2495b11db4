/*
 * Feeds queued messages to a single fading body. Enqueue stores an item under the lock and
 * schedules OnShowToast, which takes the front item if the body is idle and plays its fades. The
 * end of the fade-out calls OnToastEnd, which hides the body and starts the next item. The body's
 * active flag is what marks a toast as being shown, so it has to be cleared before another can
 * start.
 */
#include "framework/ui/navigation/UIToast.h"

#include <optional>
#include <utility>

#include "framework/ui/animation/HAnimation.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiTypes.h"

namespace vesko {

void UIToast::Awake() {
    HPopup::Awake();
    s_current.Reset(this);
    if (HAnimation* body = AniLayout.Get()) {
        // An active body would count as a toast being shown, and OnShowToast would return without
        // taking anything.
        body->object().SetActive(false);
        body->BackupGraphicColors();
    }
    engine::Object::DontDestroyOnLoad(&object());
}

void UIToast::OnDestroy() {
    if (s_current.Get() == this) s_current.Reset();
    HPopup::OnDestroy();
}

void UIToast::Enqueue(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos) {
    {
        std::lock_guard guard(m_lock);
        m_ltToastQueue.emplace_back(a_strMessage, a_fShowTime, a_pos);
    }
    RunNextFrameOnMainThread([this] { OnShowToast(); }, 1, "none");
}

void UIToast::ShowToast(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos) {
    // An empty message returns before ClearToast, so it neither ends the current toast nor drops
    // the queue.
    if (a_strMessage.empty()) return;
    ClearToast();
    Enqueue(a_strMessage, a_fShowTime, a_pos);
}

void UIToast::AddToast(const std::string& a_strMessage, float a_fShowTime, TOAST_POS a_pos) {
    if (a_strMessage.empty()) return;
    Enqueue(a_strMessage, a_fShowTime, a_pos);
}

size_t UIToast::QueuedCount() {
    std::lock_guard guard(m_lock);
    return m_ltToastQueue.size();
}

void UIToast::StopFade() {
    if (HAnimation* body = AniLayout.Get()) {
        body->StopColorAnimation();
        body->ClearColorAnimation();
    }
}

void UIToast::ClearToast() {
    UIToast* toast = current();
    if (!toast) return;
    {
        std::lock_guard guard(toast->m_lock);
        // Emptied before OnToastEnd, which would otherwise go straight on to the next old message.
        toast->m_ltToastQueue.clear();
    }
    toast->StopFade();
    toast->OnToastEnd();
}

void UIToast::HideCurrentToast() {
    // The fade stops first: OnToastEnd may start the next toast at once, and a later StopFade
    // would clear that toast's animations.
    StopFade();
    OnToastEnd();
}

void UIToast::OnShowToast() {
    OnUpdateOrientation();
    HAnimation* body = AniLayout.Get();
    // A busy body leaves the item in the queue for OnToastEnd to pick up. Surplus scheduled calls
    // end here or at the empty queue.
    if (!body || body->object().activeSelf()) return;
    std::optional<ToastItem> item;
    {
        std::lock_guard guard(m_lock);
        if (m_ltToastQueue.empty()) return;
        item.emplace(std::move(m_ltToastQueue.front()));
        m_ltToastQueue.pop_front();
    }
    if (engine::Text* text = TextMessage.Get()) text->SetText(item->strMessage);
    if (engine::VerticalLayoutGroup* layout = _LayoutView.Get())
        layout->SetChildAlignment(item->pos == TOAST_POS::POS_TOP ? engine::TextAnchor::UpperCenter
                                                                  : engine::TextAnchor::LowerCenter);
    // The fades change the alpha, so each toast starts from the colours saved in Awake.
    body->RestoreGraphicColors();
    body->object().SetActive(true);
    const engine::AnimationCurve* curve = body->CurveItem(0);
    body->AddAlphaAnimation(0, kMaxAlpha, kFadeInTime, 1, false, curve);
    // With fShowTime 2 the body fades in for 0.25 seconds, stays at 0.8 for 2 and fades out for
    // 0.5, 2.75 seconds in all.
    body->AddAlphaAnimationDelay(item->fShowTime);
    engine::Ref<UIToast> self(this);
    body->AddAlphaAnimation(kMaxAlpha, 0, kFadeOutTime, 1, false, curve, [self] {
        if (UIToast* t = self.Get()) t->OnToastEnd();
    });
    body->PlayAlphaAnimation();
}

void UIToast::OnToastEnd() {
    if (HAnimation* body = AniLayout.Get()) body->object().SetActive(false);
    bool waiting = false;
    {
        std::lock_guard guard(m_lock);
        waiting = !m_ltToastQueue.empty();
    }
    // Called after the guard's block has ended, since OnShowToast locks the same std::mutex and a
    // thread must not lock it twice.
    if (waiting) OnShowToast();
}

namespace {
[[maybe_unused]] const bool kToastPosRegistered =
    engine::ComponentRegistry::Instance().RegisterEnum<UIToast::TOAST_POS>(
        "UIToast.TOAST_POS",
        {{"POS_BOTTOM", UIToast::TOAST_POS::POS_BOTTOM}, {"POS_TOP", UIToast::TOAST_POS::POS_TOP}});
}  // namespace

VESKO_COMPONENT(UIToast, .Base<HPopup>()
                             .Field("TextMessage", &UIToast::TextMessage)
                             .Field("AniLayout", &UIToast::AniLayout)
                             .Field("_LayoutView", &UIToast::_LayoutView)
                             .Method("HideCurrentToast", &UIToast::HideCurrentToast)
                             .Method("OnShowToast", &UIToast::OnShowToast)
                             .Method("OnToastEnd", &UIToast::OnToastEnd));

}  // namespace vesko
