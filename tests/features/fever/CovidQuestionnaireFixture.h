/*
 * Drives the temperature entry screen's questionnaire for tests the way a user would: each step
 * works on the live view or popup and then runs engine passes, so the next check sees a settled
 * screen. The constructor fills the data sets and empties the caches before a test opens the view
 * with OpenQV. From there ToLastPage goes to page 2 through Answer and Next, and ConfirmAndWait
 * accepts the alert and waits for the view to go. Once it returns true, the view must not be used
 * again.
 */
#pragma once

#include <string>
#include <vector>

#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/ViewInputTemp.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/popups/PopupInputText.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "tests/features/fever/ViewInputTempFixture.h"

namespace vesko::test {

// The entry screen's fixture opening the companion-mode template, with a small symptom list (101 and 206 in
// group 1, 108 and 205 in group 2, 301 in group 3, 207 of a group the page lacks) and twelve countries, and
// texts that name their key ("covid_text31" shows its two placeholders).
class CovidQuestionnaireFixture : public ViewInputTempFixture {
protected:
    CovidQuestionnaireFixture() {
        model().Data.Set("COVID19", HKeyValueData::FromJsonString(R"({"SYMPTOM_LIST":[
            {"ID":"101","LMAX":"1","GROUP":"1","NAME_EN":"Cough"},
            {"ID":"108","LMAX":"1","GROUP":"2","NAME_EN":"Diarrhoea"},
            {"ID":"301","LMAX":"3","GROUP":"3","NAME_EN":"Breath","L1_EN":"light","L2_EN":"hard null","L3_EN":"worst"},
            {"ID":"205","LMAX":"2","GROUP":"2","NAME_EN":"Throat","L1_EN":"sore","L2_EN":"very sore"},
            {"ID":"206","LMAX":"1","GROUP":"1","NAME_EN":"Chills"},
            {"ID":"207","LMAX":"1","GROUP":"9","NAME_EN":"Odd"}]})"));
        std::string countries;
        // Out of alphabetical order, so sorting by name changes the order of the ids: Alpha has id
        // 3, Bravo id 5, and Lima, the last by name, id 1.
        const char* names[] = {"Lima",  "Echo",  "Alpha", "Kilo",  "Bravo",   "Juliet",
                               "Delta", "India", "Golf",  "Hotel", "Charlie", "Foxtrot"};
        for (int i = 0; i < 12; ++i)
            countries += std::string(i ? "," : "") + R"({"ID":")" + std::to_string(i + 1) +
                         R"(","LOCALE":"c)" + std::to_string(i + 1) + R"(","NAME_EN":")" + names[i] + "\"}";
        model().Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"COUNTRY":[)" + countries + "]}"));
        // The caches fill only while they are empty, so rows kept from an earlier test would hide
        // the lists set above.
        model().DataCache.Set(CovidQuestionnaire::SYMPTOM_CACHE, HKeyValueData());
        model().DataCache.Set(CovidQuestionnaire::COUNTRY_CACHE, HKeyValueData());
    }

    ViewInputTemp* OpenQV(HParams a_params = {}) {
        // Held through a Ref because the view can go during the passes; this method then answers
        // null, as it does for a view without a ViewInputTemp.
        const engine::Ref<HView> view(
            Navigation::current()->PushView(ViewInputTemp::QV_NAME, std::move(a_params)));
        world.engine.StepPasses(3);
        HView* open = view.Get();
        return open ? open->object().GetComponent<ViewInputTemp>() : nullptr;
    }
    // Answers a question as a tap on its choice does.
    void Answer(ViewInputTemp& a_view, const char* a_szQuestion, int a_nIndex) {
        // A failed ASSERT leaves only this helper; the calling test goes on unless it checks for
        // the failure itself.
        HDicMark* mark = a_view.DicMarks[a_szQuestion];
        ASSERT_NE(mark, nullptr) << a_szQuestion;
        auto* selector = mark->object().GetComponent<ToggleButtonSelector>();
        ASSERT_NE(selector, nullptr) << a_szQuestion;
        selector->Select(a_nIndex, true);
        world.engine.StepPasses(1);
    }
    static int ColorState(ViewInputTemp& a_view, const char* a_szText) {
        engine::Text* t = a_view.Texts[a_szText];
        auto* color = t ? t->object().GetComponent<HColorSelector>() : nullptr;
        // -99 tells a missing text or selector from a selected index.
        return color ? color->SelectedIndex() : -99;
    }
    // Shown on its page, whichever page is selected.
    static bool OnItsPage(ViewInputTemp& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark && mark->object().activeSelf();
    }
    void Next(ViewInputTemp& a_view) {
        // Page 2 has a done button of its own; the pages before it share BtnDone.
        ASSERT_TRUE(Press(a_view, a_view.CovidPage() == 2 ? "BtnDoneP3" : "BtnDone"));
        world.engine.StepPasses(2);
    }
    void Back(ViewInputTemp& a_view) {
        a_view.OnBtnBack();
        world.engine.StepPasses(2);
    }
    // The symptom buttons by id.
    static ToggleButton* Symptom(ViewInputTemp& a_view, const std::string& a_strID) {
        for (const auto& ref : a_view.m_ltSymptomToggleItems)
            if (ToggleButton* b = ref.Get(); b && b->Extra.GetString("ID").value_or("") == a_strID) return b;
        return nullptr;
    }
    void PressSymptom(ViewInputTemp& a_view, const std::string& a_strID) {
        ToggleButton* b = Symptom(a_view, a_strID);
        ASSERT_NE(b, nullptr) << a_strID;
        // Picks the handler by the current state, so pressing a symptom that is on asks for it to
        // go off.
        if (b->On())
            b->OnBtnOff();
        else
            b->OnBtnOn();
        world.engine.StepPasses(2);
    }
    template <class T>
    static T* TopPopupScript() {
        HPopup* top = TopPopup();
        // Null both when no popup is open and when the top one is of another kind, so callers
        // report either as one failure.
        return top ? top->object().GetComponent<T>() : nullptr;
    }
    // Types into the open number popup, checks its box when asked, and presses OK.
    void TypeNumber(const std::string& a_strText, bool a_bCheck) {
        auto* popup = TopPopupScript<PopupInputText>();
        ASSERT_NE(popup, nullptr) << "no number input open";
        world.engine.StepPasses(2);
        ASSERT_FALSE(popup->InputGroups.empty());
        engine::Object* row = popup->InputGroups[0].Get();
        auto* field = row ? row->GetComponentInChildren<engine::NativeKeyboardField>(true) : nullptr;
        ASSERT_NE(field, nullptr);
        field->SetText(a_strText);
        // Sets every toggle found in the popup, so this suits a popup with a single box.
        if (a_bCheck)
            for (ToggleButton* box : popup->object().GetComponentsInChildren<ToggleButton>(true))
                box->SetButtonOn(true);
        popup->OnBtnOK();
        world.engine.StepPasses(2);
    }
    // Taps the level of that label in the open simple picker.
    template <class Picker>
    void PickLevel(const std::string& a_strLabel) {
        auto* popup = TopPopupScript<Picker>();
        ASSERT_NE(popup, nullptr) << "no level list open";
        world.engine.StepPasses(2);
        // Climbs from the matching text to the nearest object with a button. The label must match
        // whole, as CovidQuestionnaire::Levels writes it: for 301 the second level is "2 : hard "
        // with its trailing space, because "null" is cut out of the name.
        for (engine::Text* t : popup->object().template GetComponentsInChildren<engine::Text>(false))
            if (t->text() == a_strLabel)
                for (engine::Object* o = &t->object(); o; o = o->parent())
                    if (auto* b = o->template GetComponent<engine::Button>()) {
                        b->onClick().Invoke();
                        world.engine.StepPasses(2);
                        // Leaves at once, since the click and the passes may have closed the popup
                        // whose texts the loop walks.
                        return;
                    }
        ADD_FAILURE() << "no level " << a_strLabel;
    }
    std::vector<std::string> PickerLabels() {
        std::vector<std::string> labels;
        auto* popup = TopPopupScript<PopupSimplePicker>();
        // An empty answer can therefore also mean that no simple picker is on top.
        if (!popup) return labels;
        for (const auto& item : popup->m_listItems) labels.push_back(item.Label);
        return labels;
    }
    // Answers the questions of page 1 with no and no.
    void PlainPage1(ViewInputTemp& a_view) {
        Answer(a_view, "BtnSelL11", 0);
        Answer(a_view, "BtnSelL13", 0);
    }
    // From page 0 to the confirmation of the last page, with the given reading.
    void ToLastPage(ViewInputTemp& a_view) {
        // Ends on page 2 without pressing its button, which is left to ConfirmAndWait.
        a_view.SetTemperature(37.5f, "");
        Next(a_view);
        ASSERT_EQ(a_view.CovidPage(), 1);
        PlainPage1(a_view);
        Next(a_view);
        ASSERT_EQ(a_view.CovidPage(), 2);
    }
    // Confirms the last page and waits until the saved screen has gone.
    bool ConfirmAndWait(ViewInputTemp& a_view) {
        // Taken before the press: once the screen has closed, a_view refers to nothing and only
        // the Ref can tell.
        engine::Ref<ViewInputTemp> view(&a_view);
        Next(a_view);
        // Compares the start only, because the text goes on with the values of its two
        // placeholders. With another message the alert stays open and the answer is false.
        if (TopPopupMessage().rfind("t covid_text31", 0) != 0) return false;
        AnswerAlert(true);
        const bool closed = world.StepUntil([view] { return !view.Get(); });
        // Lets work still on the workers end and its results arrive before the test checks what
        // was saved.
        world.engine.DrainWorkers();
        world.engine.StepPasses(2);
        return closed;
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "<none>";
    }

    // Members are built before the constructor body runs and go with the fixture, so the texts are
    // in place for the whole test.
    ScopedFixtureTexts m_covidTexts{FixtureFolder("covid_texts")};
};

}  // namespace vesko::test
