/*
 * Runs one busy overlay object through repeated shows. Awake registers it as the current one and
 * calls OnInit, which sets m_bInit; from then on OnEnable takes the new bag through PrepareShow
 * and restarts the spinners. Update counts towards the moment the close button may appear, and
 * that button hides the popup through the navigation instead of destroying it.
 */
#include "framework/ui/navigation/PopupLoading.h"

#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/media/AnimationCurve.h"
#include "platform/engine/media/Animator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void PopupLoading::Awake() {
    HPopup::Awake();
    s_current.Reset(this);
    engine::Object::DontDestroyOnLoad(&object());
    OnInit();
    StartSpinners();
}

// An animator that already has the state, from an earlier show for example, keeps it, so the clip
// is not added twice; Play follows in both cases.
void PopupLoading::StartSpinners() {
    for (engine::Animator* animator : object().GetComponentsInChildren<engine::Animator>(true)) {
        if (!animator->HasState(kSpinState)) {
            engine::AnimationClip spin;
            spin.loop = true;
            // The angle falls evenly from 0 to -360 in 0.9 seconds, 400 degrees a second. Both
            // ends look the same, so the loop shows no jump.
            spin.bindings.push_back(
                {"", "localEulerAngles.z", engine::AnimationCurve::Linear(0, 0, kSpinTurnSeconds, -360)});
            animator->AddState(kSpinState, std::move(spin));
        }
        animator->Play(kSpinState);
    }
}

// The marks are indexed first because UpdateView looks them up. While m_bInit is false the
// UpdateView inside PrepareShow returns at once, so the last call here chooses the first layout.
void PopupLoading::OnInit() {
    if (HDicObject* dic = _DicObj.Get()) dic->InitDicMarks();
    PrepareShow();
    m_bInit = true;
    UpdateView();
}

void PopupLoading::PrepareShow() {
    const std::optional<std::string> message = Params.GetString("MSG");
    const float* delay = Params.TryGet<float>("BACK_BTN_TIME");
    // Without a delay in the bag the value is -1, which Update treats as no close button at all.
    m_fCloseBtnTime = delay ? *delay : -1;
    SetMessage(message.value_or(""));
    SetCloseButtonShown(false);
    m_fLoadingTimeCur = 0;
}

void PopupLoading::SetMessage(const std::string& a_strMessage) {
    m_strMessage = a_strMessage;
    if (engine::Text* text = m_textMessage.Get()) text->SetText(a_strMessage);
    UpdateView();
}

void PopupLoading::UpdateView() {
    if (!m_bInit) return;
    HDicObject* dic = _DicObj.Get();
    if (!dic) return;
    const bool withMessage = !m_strMessage.empty();
    if (HDicMark* with = dic->DicMarks["Popup01"]) with->object().SetActive(withMessage);
    if (HDicMark* without = dic->DicMarks["Popup02"]) without->object().SetActive(!withMessage);
}

// The destroyed check comes first, so object() is not reached on a destroyed popup.
bool PopupLoading::IsShowing() const { return !IsDestroyed() && object().activeSelf(); }

void PopupLoading::SetCloseButtonShown(bool a_bShown) {
    if (engine::Button* button = m_btnClose.Get()) button->object().SetActive(a_bShown);
}

void PopupLoading::OnEnable() {
    HPopup::OnEnable();
    // Every push after the first comes back through here with its own bag.
    if (m_bInit) {
        PrepareShow();
        StartSpinners();
    }
}

void PopupLoading::Update() {
    HPopup::Update();
    const engine::Button* button = m_btnClose.Get();
    // Time counts only while the button is hidden. RefreshBackBtnTimer therefore restarts a wait
    // still running, but does not hide a button already shown.
    if (!button || button->object().activeSelf() || m_fCloseBtnTime <= 0) return;
    if (const engine::Engine* e = engine::Engine::current())
        m_fLoadingTimeCur += static_cast<float>(e->deltaTime());
    if (m_fCloseBtnTime <= m_fLoadingTimeCur) SetCloseButtonShown(true);
}

void PopupLoading::OnBtnClose() {
    HNavigation* nav = Navigation::current();
    if (!nav) nav = object().GetComponentInParent<HNavigation>();
    if (nav) nav->HidePopupLoading();
}

void PopupLoading::OnDestroy() {
    // Cleared only by its own holder; another instance registered since then stays current.
    if (s_current.Get() == this) s_current.Reset();
    HPopup::OnDestroy();
}

VESKO_COMPONENT(PopupLoading, .Base<HPopup>()
                                  .Field("m_bAllowBackBtn", &PopupLoading::m_bAllowBackBtn)
                                  .Field("m_btnClose", &PopupLoading::m_btnClose)
                                  .Field("_DicObj", &PopupLoading::_DicObj)
                                  .Field("m_textMessage", &PopupLoading::m_textMessage)
                                  .Method("OnBtnClose", &PopupLoading::OnBtnClose)
                                  .Method("SetMessage", &PopupLoading::SetMessage)
                                  .Method("UpdateView", &PopupLoading::UpdateView)
                                  .Method("RefreshBackBtnTimer", &PopupLoading::RefreshBackBtnTimer)
                                  .Method("SetBackBtnTime", &PopupLoading::SetBackBtnTime));

}  // namespace vesko
