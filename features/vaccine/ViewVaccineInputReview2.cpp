/*
 * Stores how strong a child's symptoms are on one day after a vaccine dose, using the texts of the
 * message that opened the screen. OnInit checks the child first and only then wires the buttons
 * and the level selector, so a refused message leaves nothing to press. The chosen level is not
 * kept in a field: the selector holds it, and both the Done check and the save read it from there.
 * A save builds a new record, waits for the write, then closes the screen and opens the review
 * board.
 */
#include "features/vaccine/ViewVaccineInputReview2.h"

#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

std::string Text(std::string_view a_strKey) { return Language::GetString(a_strKey); }

// A child of the user's list by id.
bool IsChild(int64_t a_nBabyID) {
    // Id 0 is what OnInit gets from a missing or unreadable "baby_id", so it is turned down before
    // the list is asked.
    return a_nBabyID != 0 && AppData::current().DataCache.GetBabyData(a_nBabyID);
}

}  // namespace

std::string ViewVaccineInputReview2::Param(const char* a_szKey) const {
    // The message's params are texts; anything else reads as "".
    const std::string* text = Params.TryGet<std::string>(a_szKey);
    return text ? *text : "";
}

void ViewVaccineInputReview2::OnInit() {
    TakeBag();
    InitDicObject();
    m_nBabyID = HString::ToAtoi(Param("baby_id"), 0);
    // Without a child of the list (a bare link) the record would belong to no one.
    if (!IsChild(m_nBabyID)) {
        engine::Log::Warning("ViewVaccineInputReview2: no child " + Param("baby_id") + ", closed");
        Close();
        return;
    }
    std::string top = Text("POPUP_VACCINE_INPUT_REVIEW_TEXT23");
    HString::ReplaceAll(top, "[name]", Param("baby_name"));
    if (engine::Text* t = Texts["TextTop"]) t->SetText(top);
    // Hidden until a level is picked; OnLevelChanged fills the text and shows it.
    if (engine::Text* t = Texts["TextSymptomLevel"]) t->object().SetActive(false);

    // The listeners hold a reference that is tested at each call, so a click arriving after the
    // screen is gone does nothing.
    const engine::Ref<ViewVaccineInputReview2> self(this);
    const auto bind = [&](const char* a_szName, void (ViewVaccineInputReview2::*a_fn)()) {
        if (engine::Button* button = Buttons[a_szName])
            button->onClick().AddListener([self, a_fn] {
                if (ViewVaccineInputReview2* v = self.Get()) (v->*a_fn)();
            });
    };
    bind("BtnBack", &ViewVaccineInputReview2::OnBtnBack);
    bind("BtnInfo", &ViewVaccineInputReview2::OnBtnInfo);
    bind("BtnDone", &ViewVaccineInputReview2::OnBtnDone);
    if (HDicMark* mark = DicMarks["ToggleButtonSelectorPain"]) m_tgroupPain = mark->toggleButtonSelector();
    // Without a selector in the layout SelectedLevel stays at -1 and Done refuses.
    if (m_tgroupPain)
        m_tgroupPain->OnSelectorChanged.AddListener([self](int a_nIndex, const auto&) {
            if (ViewVaccineInputReview2* v = self.Get()) v->OnLevelChanged(a_nIndex);
        });
}

int ViewVaccineInputReview2::SelectedLevel() const {
    return m_tgroupPain ? m_tgroupPain->SelectedIndex() : -1;
}

void ViewVaccineInputReview2::OnLevelChanged(int a_nIndex) {
    // A negative index means no choice; the text of the last level is then left as it is.
    if (a_nIndex < 0) return;
    engine::Text* t = Texts["TextSymptomLevel"];
    if (!t) return;
    // The level texts start at key number 12: index 0 shows TEXT12, index 3 shows TEXT15.
    t->SetText(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT" + std::to_string(a_nIndex + 12)));
    t->object().SetActive(true);
}

void ViewVaccineInputReview2::OnBtnInfo() {
    if (Navigation* nav = Navigation::current())
        nav->PushPopupAlert2(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT29_CODE"), {},
                             Text("POPUP_VACCINE_INPUT_REVIEW_TEXT28_CODE"),
                             Text("POPUP_VACCINE_INPUT_REVIEW_TEXT30_CODE"));
}

void ViewVaccineInputReview2::OnBtnDone() {
    if (SelectedLevel() < 0) {
        DiaryEditor::RefuseOK("POPUP_VACCINE_INPUT_REVIEW_TEXT11");
        return;
    }
    engine::Spawn(SaveAsync());
}

engine::Task<void> ViewVaccineInputReview2::SaveAsync() {
    AppData& model = AppData::current();
    // The database is checked before BeginSave, so a missing one does not leave the editor marked
    // as saving.
    if (!model.dbFever || !m_editor.BeginSave(false)) co_return;
    const engine::Ref<ViewVaccineInputReview2> self(this);
    m_dataCur = model.dbFever->NewMDDataItem(107);
    m_dataCur->SetChild("baby_id", std::to_string(m_nBabyID));
    // The day and the dose are the message's, stored as received.
    m_dataCur->SetChild("data_1", Param("day"));
    m_dataCur->SetChild("data_2", Param("vaccine_type"));
    m_dataCur->SetChild("data_3", Param("vaccine_order"));
    // The selector's index is stored as it is, counted from 0, without the offset of 12 used for
    // the text keys.
    m_dataCur->SetChild("data_4", std::to_string(SelectedLevel()));
    m_dataCur->SetChild("date", HString::ToDateTimeToA(HTime::Now()));
    if (!co_await m_editor.WriteAsync(m_dataCur, engine::Ref<engine::Component>(this))) co_return;
    // The screen may have gone during the write, so no member may be touched before this check.
    if (!self.Get()) co_return;
    if (Navigation* nav = Navigation::current())
        nav->ShowToast(Text("POPUP_VACCINE_INPUT_REVIEW_TEXT32_CODE"), 3.0f);
    // Closing comes before the push, and nothing after it uses a member of this screen.
    Close();
    if (Navigation* nav = Navigation::current()) nav->PushView("ViewVaccineReview");
}

void ViewVaccineInputReview2::OnBtnBack() { Close(); }

void ViewVaccineInputReview2::Close() {
    // Back, escape, the refusal in OnInit and a finished save all lead here; only the first call
    // reaches the editor.
    if (m_bClosed) return;
    m_bClosed = true;
    m_editor.Close(ViewComponent.Get());
}

VESKO_COMPONENT(ViewVaccineInputReview2, .Base<HDicObject>()
                                             .Field("ViewComponent", &ViewVaccineInputReview2::ViewComponent)
                                             .Method("OnInit", &ViewVaccineInputReview2::OnInit)
                                             .Method("OnBtnEscape", &ViewVaccineInputReview2::OnBtnEscape)
                                             .Method("OnBtnBack", &ViewVaccineInputReview2::OnBtnBack)
                                             .Method("OnBtnInfo", &ViewVaccineInputReview2::OnBtnInfo)
                                             .Method("OnBtnDone", &ViewVaccineInputReview2::OnBtnDone));

}  // namespace vesko
