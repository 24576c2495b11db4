/*
 * Shows one of two precaution texts and leads on to the pharmacy finder after a confirming
 * question. OnInit reads the view type before anything that depends on it, then picks the layout
 * and title by the same test so that they agree. The pharmacy path runs through three steps: the
 * button opens the question, its callback passes the answer on, and OnPharmacyAnswer decides
 * whether to push the finder.
 */
#include "features/vaccine/ViewVaccinePrecaution.h"

#include "app/device/push/FirebaseManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert2.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

void ViewVaccinePrecaution::OnInit() {
    TakeBag();
    InitDicObject();
    // Without the parameter m_nViewType keeps its default of 0.
    if (const int* viewType = Params.TryGet<int>("ViewType")) m_nViewType = *viewType;
    const engine::Ref<ViewVaccinePrecaution> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccinePrecaution::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccinePrecaution* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccinePrecaution::OnBtnBack);
    bind("BtnDone", &ViewVaccinePrecaution::OnBtnBack);
    bind("BtnPharmacy", &ViewVaccinePrecaution::OnBtnPharmacy);
    // The two layouts are opposites, so one is hidden whenever the other shows. Any value other
    // than 0 counts as the second kind: 2 gives the same page as 1.
    if (HDicMark* before = DicMarks["LayoutSubT1"]) before->object().SetActive(m_nViewType == 0);
    if (HDicMark* after = DicMarks["LayoutSubT2"]) after->object().SetActive(m_nViewType != 0);
    if (engine::Text* title = Texts["TextTitle"])
        title->SetText(Language::GetString(m_nViewType == 0 ? "POPUP_VACCINE_PRECAUTION_04"
                                                            : "POPUP_VACCINE_PRECAUTION_05"));
    ScrollAutoEnable();
}

void ViewVaccinePrecaution::OnBtnBack() {
    // Back, Done and Escape all end here. The flag is set before the pop, so a second press while
    // the page is closing cannot ask for another pop.
    if (m_bClosed) return;
    m_bClosed = true;
    if (Navigation* nav = Navigation::current()) nav->PopView(ViewComponent.Get());
}

void ViewVaccinePrecaution::OnBtnPharmacy() {
    // Logged before the question is asked, so the event counts presses of the button and not
    // confirmed visits to the finder.
    FirebaseManager::LogEvent("V_FindingPharmacy");
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccinePrecaution> self(this);
    nav->PushPopupAlert2(
        Language::GetString("POPUP_VACCINE_PRECAUTION_01"),
        [self](PopupAlert2::ResultCode a_code, const HParams&) {
            if (ViewVaccinePrecaution* v = self.Get()) v->OnPharmacyAnswer(static_cast<int>(a_code));
        },
        "", Language::GetString("POPUP_VACCINE_PRECAUTION_02"),
        Language::GetString("POPUP_VACCINE_PRECAUTION_03"));
}

// Any answer but 0 leaves the user on this page. The finder is pushed without closing the page,
// and the warning covers both a missing navigation and a push that returned nothing.
void ViewVaccinePrecaution::OnPharmacyAnswer(int a_nAnswer) {
    if (a_nAnswer != 0) return;
    Navigation* nav = Navigation::current();
    if (!nav || !nav->PushView("ViewPharmacyFind"))
        engine::Log::Warning("ViewVaccinePrecaution: no pharmacy finder");
}

VESKO_COMPONENT(ViewVaccinePrecaution, .Base<HDicObject>()
                                           .Field("ViewComponent", &ViewVaccinePrecaution::ViewComponent)
                                           .Method("OnInit", &ViewVaccinePrecaution::OnInit)
                                           .Method("OnBtnEscape", &ViewVaccinePrecaution::OnBtnEscape)
                                           .Method("OnBtnBack", &ViewVaccinePrecaution::OnBtnBack)
                                           .Method("OnBtnPharmacy", &ViewVaccinePrecaution::OnBtnPharmacy));

}  // namespace vesko
