/*
 * Edits one diary entry for whole-body reactions and updates its advice as symptoms are switched.
 * The toggles are the only record of the chosen symptoms: UpdateView reads them to pick the
 * advice, and OnBtnDone reads them again to build the saved field. OnInit connects the change
 * listener, then loads a stored entry and finally calls UpdateView itself, so the advice and times
 * are also right for a new entry in which no toggle has changed.
 */
#include "features/vaccine/ViewVaccineReaction.h"

#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/ScreenText.h"
#include "features/vaccine/ReactionRecord.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/Registry.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"

namespace vesko {

namespace {

constexpr int kKorean = 0;

}  // namespace

void ViewVaccineReaction::OnInit() {
    OpenCommon("ViewVaccineReaction", 1);
    InitLayout();
    InitData();
    UpdateView();
}

void ViewVaccineReaction::InitLayout() {
    if (m_tbselType01) {
        const engine::Ref<ViewVaccineReaction> self(this);
        // The listener ignores which toggle changed, since UpdateView works everything out again
        // from the current state.
        m_tbselType01->OnSelectorChanged.AddListener([self](int, const auto&) {
            if (ViewVaccineReaction* v = self.Get()) v->UpdateView();
        });
    }
    HDicMark* line3 = DicMarks["Line3"];
    HDicMark* line4 = DicMarks["Line4"];
    // Every language other than Korean counts as English here.
    const bool english = Language::LANGUAGE_TYPE() != kKorean;
    // The English labels are longer: the rows take fewer toggles each.
    if (english && line3 && line4) {
        if (ToggleButton* fifth = ToggleButtons["BtnSelTG1-5"]) {
            fifth->object().SetParent(&line3->object(), false);
            // The fifth toggle moves down to the third row and must come before the toggles
            // already there to keep the numbers in order.
            fifth->object().SetAsFirstSibling();
        }
        // The seventh toggle goes to the fourth row, which is shown only in this layout. Both rows
        // must exist before either toggle is moved.
        if (ToggleButton* seventh = ToggleButtons["BtnSelTG1-7"])
            seventh->object().SetParent(&line4->object(), false);
    }
    if (line4) line4->object().SetActive(english);
    ScrollAutoEnable();
}

void ViewVaccineReaction::InitData() {
    if (m_btnTrash) m_btnTrash->object().SetActive(false);
    if (!m_dataCur) return;
    if (m_btnTrash) m_btnTrash->object().SetActive(true);
    // Stored symptoms are turned on below, and the selector must not clear them when it
    // initialises.
    if (m_tbselType01) m_tbselType01->ClearButtonsOnInit = false;
    if (const auto date = HString::TryParseDateTime(DiagnosisQuery::Member(*m_dataCur, "date")))
        m_dateInput = *date;
    // The field is a comma-separated list of numbers: "1,4" turns on the toggles named by the
    // prefix plus 1 and plus 4. Empty parts name no toggle and are skipped.
    for (const std::string& part :
         PhotoAttachmentList::SplitParts(DiagnosisQuery::Member(*m_dataCur, "data_1"), ','))
        if (!part.empty()) TurnOn(m_tbselType01, reaction_record::kSymptomPrefix + part);
    m_photos.AddStored(DiagnosisQuery::Member(*m_dataCur, "data_2"));
}

// Depends only on m_dateInput and the toggles and changes neither, so it can be called as often as
// needed.
void ViewVaccineReaction::UpdateView() {
    ShowDateTime();
    const DateTime check = reaction_record::CheckTime(m_dateInput);
    // The first ten characters hold the date, as in a form like 2024-05-01; the time of day goes
    // into its own text.
    if (engine::Text* t = Texts["TextCheckDate"]) t->SetText(HString::ToDateTimeToA(check).substr(0, 10));
    if (engine::Text* t = Texts["TextCheckTime"]) t->SetText(ScreenText::AmPmTime(check));
    const reaction_record::Advice advice =
        reaction_record::AdviceFor(ChosenNumbers(m_tbselType01, reaction_record::kSymptomPrefix));
    // Each advice has its own text object, so a result that is neither First nor Second hides
    // both.
    if (engine::Text* t = Texts["TextType01"])
        t->object().SetActive(advice == reaction_record::Advice::First);
    if (engine::Text* t = Texts["TextType02"])
        t->object().SetActive(advice == reaction_record::Advice::Second);
    // Showing or hiding an advice text changes the height of the content, so the need for
    // scrolling is checked again.
    ScrollAutoEnable();
}

// A press during a running save is ignored, which prevents a second save of the same entry. With
// no symptom chosen the user gets a message and nothing is saved.
void ViewVaccineReaction::OnBtnDone() {
    if (IsSaving()) return;
    const std::string symptoms =
        reaction_record::JoinNumbers(ChosenNumbers(m_tbselType01, reaction_record::kSymptomPrefix));
    if (symptoms.empty()) {
        DiaryEditor::RefuseOK("VIEW_INPUT_REACTION_TEXT01");
        return;
    }
    // Photos go under data_2 here, the key InitData reads them from, because this entry has no
    // size field.
    engine::Spawn(SaveAsync(kType, {{"data_1", symptoms}}, "data_2", kQna));
}

VESKO_COMPONENT(ViewVaccineReaction, .Base<HDicObject>()
                                         .Field("ViewComponent", &ViewVaccineReaction::ViewComponent)
                                         .Method("OnInit", &ViewVaccineReaction::OnInit)
                                         .Method("OnBtnEscape", &ViewVaccineReaction::OnBtnEscape)
                                         .Method("OnBtnBack", &ViewVaccineReaction::OnBtnBack)
                                         .Method("OnBtnDone", &ViewVaccineReaction::OnBtnDone)
                                         .Method("OnBtnTrash", &ViewVaccineReaction::OnBtnTrash)
                                         .Method("OnBtnAddFile", &ViewVaccineReaction::OnBtnAddFile)
                                         .Method("OnBtnInputDate", &ViewVaccineReaction::OnBtnInputDate)
                                         .Method("OnBtnInputTime", &ViewVaccineReaction::OnBtnInputTime));

}  // namespace vesko
