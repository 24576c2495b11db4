/*
 * Drives the medicine entry screen as a user would and reads back what it shows. Open pushes the
 * screen with a callback that fills m_answers; Choose, Fill and PickRow make the entries, PressOK
 * saves, and Answer or AnswerAll deals with the popups that follow. PressOK and Answer also drain
 * the workers, so a test can check the result right after the call. The readers find widgets by
 * name and give "none", null or false when there is no such widget.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/fever/ViewInputMedicine.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Language.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/fever/RecordingFixture.h"

namespace vesko::test {

// The recording fixture with the medicine entry's texts (each names its key) and powder list, the tutorial
// skipped, doses in ml and weights in kg. The screen opens through the packaged view stack; its callbacks
// are kept in order.
class MedicineFixture : public RecordingFixture {
protected:
    // The member m_medicineTexts is built before this body runs, so both resets happen with the
    // fixture's texts already in place. The destructor's body likewise runs before that member
    // goes.
    MedicineFixture() {
        Language::ResetForTests();
        Arrays::ResetForTests();
        DataManager::SetBool("TUTORIAL_02_SKIP", true);
        model().option.SetUnitDose(0);
        model().option.SetUnitWeight(0);
    }
    ~MedicineFixture() override { Arrays::ResetForTests(); }

    // The child anew, whatever a save stored for it before.
    void ResetChild(const std::string& a_strBirthday, const std::string& a_strWeight) {
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_baby"));
        SetChild(a_strBirthday, a_strWeight);
    }
    ViewInputMedicine* Open(HKeyValueDataNode::Ptr a_item = nullptr, const std::string& a_strFrom = "") {
        HParams params = HParams::Create();
        if (a_item) params.Set("DataItem", a_item);
        if (!a_strFrom.empty()) params.SetString("From", a_strFrom);
        // The callback holds this fixture's address, so a screen opened here must not answer after
        // the fixture is gone.
        HRunnable::FuncT<HParams> cb = [this](HParams a_params) { m_answers.push_back(std::move(a_params)); };
        params.Set("Callback", cb);
        const engine::Ref<HView> view(Navigation::current()->PushView("ViewInputMedicine", params));
        world.engine.StepPasses(6);
        return view.Get() ? view->object().GetComponent<ViewInputMedicine>() : nullptr;
    }
    static bool IsOpen() {
        HView* top = Navigation::current()->GetCurView();
        return top && top->object().name() == "ViewInputMedicine";
    }
    static std::string TopViewName() {
        HView* top = Navigation::current()->GetCurView();
        return top ? top->object().name() : "";
    }
    static ToggleButtonSelector* Group(ViewInputMedicine& a_view, const char* a_szName) {
        HDicMark* mark = a_view.DicMarks[a_szName];
        return mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
    }
    // A tap on the toggle of the group.
    void Choose(ViewInputMedicine& a_view, const char* a_szGroup, int a_nIndex) {
        ASSERT_NE(Group(a_view, a_szGroup), nullptr) << a_szGroup;
        Group(a_view, a_szGroup)->Select(a_nIndex, true);
        world.engine.StepPasses(2);
    }
    static engine::InputField* Field(ViewInputMedicine& a_view, const char* a_szName) {
        return a_view.InputFields[a_szName];
    }
    // The text "none" marks a missing field, so that it can be told from a field that is there but
    // empty.
    static std::string FieldText(ViewInputMedicine& a_view, const char* a_szName) {
        engine::InputField* f = Field(a_view, a_szName);
        return f ? f->text() : "none";
    }
    static std::string TextOf(ViewInputMedicine& a_view, const char* a_szName) {
        engine::Text* t = a_view.Texts[a_szName];
        return t ? t->text() : "none";
    }
    // Looks among the marks, then the texts, then the buttons, and the first hit decides. A hidden
    // mark gives false even if a text of the same name is visible.
    static bool Shown(ViewInputMedicine& a_view, const char* a_szName) {
        if (HDicMark* m = a_view.DicMarks[a_szName]) return m->object().activeInHierarchy();
        if (engine::Text* t = a_view.Texts[a_szName]) return t->object().activeInHierarchy();
        if (engine::Button* b = a_view.Buttons[a_szName]) return b->object().activeInHierarchy();
        return false;
    }
    // A reducer entry dosed five minutes ago: form code, kind code and the typed dose.
    void Fill(ViewInputMedicine& a_view, int a_nShape, int a_nKind, const std::string& a_strDose) {
        // The codes count from 1 and the toggles from 0, so kind 3 taps toggle 2. Over the age of
        // 12 the form is not chosen and a_nShape has no effect.
        if (!a_view.IsOverAge12()) Choose(a_view, "ToggleGroupShape", a_nShape - 1);
        // The choice can raise popups; the loop turns them down until none is left, so that the
        // dose goes into an uncovered screen.
        Choose(a_view, "ToggleGroupReducerType", a_nKind - 1);
        while (TopPopup()) Answer(false);
        Field(a_view, "InputFieldMedicineDose")->SetText(a_strDose);
        a_view.m_dateEatDateTime = m_now.AddMinutes(-5);
    }
    void PressOK(ViewInputMedicine& a_view) {
        // The first passes let the screen react, draining lets the workers finish, and the second
        // passes let the screen take up their results.
        a_view.OnBtnOK();
        world.engine.StepPasses(3);
        world.engine.DrainWorkers();
        world.engine.StepPasses(3);
    }
    // Answers the top alert: its first button, or its second (or the close).
    void Answer(bool a_bYes) {
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        // Only an alert has two answers; another kind of popup is just popped, whatever a_bYes
        // says.
        if (PopupAlert* alert = popup->GetComponent<PopupAlert>())
            a_bYes ? alert->OnBtnOK() : alert->OnBtnCancel();
        else
            Navigation::current()->PopPopup();
        world.engine.StepPasses(3);
        world.engine.DrainWorkers();
        world.engine.StepPasses(3);
    }
    // Answers "yes" to every question until the screen shows no more, and gives the messages in order.
    std::vector<std::string> AnswerAll(bool a_bYes) {
        std::vector<std::string> asked;
        // Eight rounds at most keep a question that comes back again and again from hanging the
        // test. A saved or error message is listed but left open for the test to handle.
        for (int i = 0; i < 8 && TopPopup(); ++i) {
            asked.push_back(TopPopupMessage());
            if (asked.back() == "TEXT_SAVED" || asked.back() == "COMMON_ERROR_ALERT_ERROR") break;
            Answer(a_bYes);
        }
        return asked;
    }
    // The open simple picker's items, and a tap on one of its rows.
    static PopupSimplePicker* Picker() {
        HPopup* popup = TopPopup();
        return popup ? popup->GetComponent<PopupSimplePicker>() : nullptr;
    }
    void PickRow(size_t a_nRow) {
        PopupSimplePicker* picker = Picker();
        ASSERT_NE(picker, nullptr);
        ASSERT_NE(picker->m_transLayoutList.Get(), nullptr);
        std::vector<engine::Button*> rows;
        engine::Object& list = picker->m_transLayoutList->object();
        // Hidden children and those without a Button are left out, so a_nRow counts visible rows:
        // with the first child hidden, row 0 is the second child.
        for (size_t i = 0; i < list.childCount(); ++i)
            if (engine::Object* child = list.GetChild(i); child->activeSelf())
                if (engine::Button* b = child->GetComponent<engine::Button>()) rows.push_back(b);
        ASSERT_LT(a_nRow, rows.size());
        rows[a_nRow]->onClick().Invoke();
        world.engine.StepPasses(3);
    }
    int Updates() const {
        // Nothing here empties m_answers, so the count runs over all screens the test has opened.
        int n = 0;
        for (const HParams& p : m_answers) n += p.GetBool("UPDATED") ? 1 : 0;
        return n;
    }

    std::vector<HParams> m_answers;
    ScopedFixtureTexts m_medicineTexts{FixtureFolder("medicine_texts")};
};

}  // namespace vesko::test
