/*
 * Edits one diary entry for local reactions: stored fields fill the toggles when an entry is
 * opened again, and pressing Done turns the toggles back into the same fields. OnInit opens the
 * common part and finds the second toggle group first, because layout and loading both use what
 * these set up, and it draws the date last. The typed text of the other reaction is kept in its
 * toggle's marker rather than in a member: SetOther writes it there and OtherText reads it when
 * saving.
 */
#include "features/vaccine/ViewVaccineLocalReaction.h"

#include <optional>
#include <utility>

#include "app/core/diary/DiagnosisQuery.h"
#include "features/vaccine/ReactionRecord.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/LayoutElement.h"

namespace vesko {

namespace {

constexpr const char* kOtherLabel = "VIEW_INPUT_LOCAL_REACTION_TEXT01";

}  // namespace

void ViewVaccineLocalReaction::OnInit() {
    OpenCommon("ViewVaccineLocalReaction", 2);
    m_tbselType02 = Group("ToggleGroup2");
    InitLayout();
    InitData();
    UpdateView();
}

ToggleButton* ViewVaccineLocalReaction::OtherToggle() { return ToggleButtons[kOtherToggle]; }

// A missing marker and a marker without "Text" both give an empty string, so OnBtnDone needs no
// check of its own. The cast is there because the marker lookup goes through the non-const object.
std::string ViewVaccineLocalReaction::OtherText() const {
    HDicMark* mark = const_cast<ViewVaccineLocalReaction*>(this)->DicMarks[kOtherToggle];
    return mark ? mark->Params.GetString("Text").value_or("") : "";
}

void ViewVaccineLocalReaction::InitLayout() {
    if (ToggleButton* other = OtherToggle()) {
        // A press only opens the text input. The on state is left to SetOther, so cancelling the
        // input keeps both the toggle and its text as they were.
        other->AutoToggle = false;
        // The listener checks a Ref instead of capturing a bare pointer, so a press that arrives
        // after the view is gone does nothing.
        const engine::Ref<ViewVaccineLocalReaction> self(this);
        other->OnButtonClick.AddListener([self](bool, ToggleButton*) {
            if (ViewVaccineLocalReaction* v = self.Get()) v->OnBtnOtherReaction();
        });
    }
    // Every language but Korean gets the taller first row. The minimum is set along with the
    // preferred height so that the layout cannot squeeze the row below it.
    if (Language::LANGUAGE_PREFIX() != "ko")
        if (HDicMark* row = DicMarks["Line01TG1"])
            if (auto* layout = row->object().GetComponent<engine::LayoutElement>()) {
                layout->SetPreferredHeight(kEnglishRowHeight);
                layout->SetMinHeight(kEnglishRowHeight);
            }
    ScrollAutoEnable();
}

void ViewVaccineLocalReaction::InitData() {
    if (m_btnTrash) m_btnTrash->object().SetActive(false);
    if (ToggleButton* other = OtherToggle()) other->SetText(Language::GetString(kOtherLabel));
    // A new entry ends here, with the trash button hidden and no toggle switched on; everything
    // below restores a stored one.
    if (!m_dataCur) return;
    if (m_btnTrash) m_btnTrash->object().SetActive(true);
    // This comes before the stored choices are turned on, so that the selectors do not clear them
    // during their own initialisation.
    if (m_tbselType01) m_tbselType01->ClearButtonsOnInit = false;
    if (m_tbselType02) m_tbselType02->ClearButtonsOnInit = false;
    // A date that cannot be parsed leaves m_dateInput at the value it already had.
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInput = *date;
    for (const reaction_record::LocalPart& part :
         reaction_record::ReadLocalReactions(DiagnosisQuery::Member(*m_dataCur, "data_1"))) {
        // Toggles are found by name, the prefix followed by the stored number. The other reaction
        // also needs SetOther, which puts its text back into the label and the marker.
        TurnOn(m_tbselType01, reaction_record::kSymptomPrefix + part.number);
        if (part.number == reaction_record::kOther) SetOther(true, part.text);
    }
    // Empty parts, as from an empty field, are skipped because they would look up a toggle named
    // by the bare prefix.
    for (const std::string& part :
         PhotoAttachmentList::SplitParts(DiagnosisQuery::Member(*m_dataCur, "data_2"), ','))
        if (!part.empty()) TurnOn(m_tbselType02, reaction_record::kSizePrefix + part);
    m_photos.AddStored(DiagnosisQuery::Member(*m_dataCur, "data_3"));
}

void ViewVaccineLocalReaction::OnBtnOtherReaction() {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    const engine::Ref<ViewVaccineLocalReaction> self(this);
    nav->PushPopupInputText2(
        [self](PopupInputText::ResultCode a_code, std::vector<std::string> a_texts, const HParams&) {
            ViewVaccineLocalReaction* v = self.Get();
            // Only OK with at least one text counts as an answer. An empty text still passes and
            // turns the other reaction off.
            if (!v || a_code != PopupInputText::ResultCode::OK || a_texts.empty()) return;
            v->ApplyOtherReaction(a_texts[0]);
        },
        "", Language::GetString("VIEW_INPUT_LOCAL_REACTION_TEXT02"), 1, {""}, {}, "OK", "Cancel", {0}, false);
}

void ViewVaccineLocalReaction::ApplyOtherReaction(const std::string& a_strText) {
    SetOther(!a_strText.empty(), a_strText);
}

// Keeps label, marker and on state in step. With a label "Other", the text "itchy" shows "Other:
// itchy" and is stored as "itchy", while an empty text brings back the bare label and stores "".
void ViewVaccineLocalReaction::SetOther(bool a_bOn, const std::string& a_strText) {
    ToggleButton* other = OtherToggle();
    if (!other) return;
    const std::string label = Language::GetString(kOtherLabel);
    if (a_strText.empty())
        other->SetText(label);
    else
        other->SetPlainText(label + ": " + a_strText);
    if (HDicMark* mark = DicMarks[kOtherToggle]) mark->Params.SetString("Text", a_strText);
    // The state is compared first, so editing the text of a toggle that is already on does not
    // switch it again.
    if (other->On() != a_bOn) other->SetButtonOn(a_bOn);
}

void ViewVaccineLocalReaction::OnBtnDone() {
    if (IsSaving()) return;
    const std::string reactions = reaction_record::LocalReactions(
        ChosenNumbers(m_tbselType01, reaction_record::kSymptomPrefix), OtherText());
    if (reactions.empty()) {
        DiaryEditor::RefuseOK("VIEW_INPUT_LOCAL_REACTION_TEXT03");
        return;
    }
    // The index is checked against the group's size before use, and -1 stands for no choice. The
    // saved number comes from the toggle's object name, not its position: a toggle at index 0
    // whose name ends in 3 after the prefix saves 3.
    const int chosen = m_tbselType02 ? m_tbselType02->SelectedIndex() : -1;
    const ToggleButton* size =
        m_tbselType02 && chosen >= 0 && chosen < static_cast<int>(m_tbselType02->ToggleButtons.size())
            ? m_tbselType02->ToggleButtons[static_cast<size_t>(chosen)].Get()
            : nullptr;
    const std::optional<int> number =
        size ? reaction_record::Number(size->object().name(), reaction_record::kSizePrefix) : std::nullopt;
    if (!number) {
        DiaryEditor::RefuseOK("VIEW_INPUT_LOCAL_REACTION_TEXT04");
        return;
    }
    // The keys must match those InitData reads: reactions in data_1, size in data_2 and photos in
    // data_3.
    engine::Spawn(SaveAsync(
        kType, {{"data_1", reactions}, {"data_2", reaction_record::SizeChoice(std::to_string(*number))}},
        "data_3", kSideEffect));
}

VESKO_COMPONENT(ViewVaccineLocalReaction,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewVaccineLocalReaction::ViewComponent)
                    .Method("OnInit", &ViewVaccineLocalReaction::OnInit)
                    .Method("OnBtnEscape", &ViewVaccineLocalReaction::OnBtnEscape)
                    .Method("OnBtnBack", &ViewVaccineLocalReaction::OnBtnBack)
                    .Method("OnBtnDone", &ViewVaccineLocalReaction::OnBtnDone)
                    .Method("OnBtnTrash", &ViewVaccineLocalReaction::OnBtnTrash)
                    .Method("OnBtnAddFile", &ViewVaccineLocalReaction::OnBtnAddFile)
                    .Method("OnBtnInputDate", &ViewVaccineLocalReaction::OnBtnInputDate)
                    .Method("OnBtnInputTime", &ViewVaccineLocalReaction::OnBtnInputTime));

}  // namespace vesko
