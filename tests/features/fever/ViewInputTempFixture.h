#pragma once

#include <string>
#include <vector>

#include "features/fever/ViewInputTemp.h"
#include "framework/core/data/HParams.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NativeKeyboardField.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/fever/RecordingFixture.h"

namespace vesko::test {

// The recording fixture with the entry screen's texts naming their key, and the screen opened through the
// packaged view stack. Child 7 is selected; requests are made at 2026-12-18 10:05.
class ViewInputTempFixture : public RecordingFixture {
protected:
    ViewInputTempFixture() { model().option.SetUnitTemp(0); }

    // Pushes the screen with the bag and lets its first frames run; none when it closed itself.
    ViewInputTemp* Open(HParams a_params = {}) {
        const engine::Ref<HView> view(Navigation::current()->PushView("ViewInputTemp", std::move(a_params)));
        world.engine.StepPasses(3);
        HView* open = view.Get();
        return open ? open->object().GetComponent<ViewInputTemp>() : nullptr;
    }
    HParams WithCallback(HParams a_params = {}) {
        a_params.SetCallback<HParams>("Callback",
                                      [this](HParams a_answer) { m_answers.push_back(a_answer); });
        return a_params;
    }
    static std::string Text(ViewInputTemp& a_view, const char* a_szName) {
        engine::Text* t = a_view.Texts[a_szName];
        return t ? t->text() : "<none>";
    }
    static bool Shown(ViewInputTemp& a_view, const char* a_szName) {
        if (HDicMark* mark = a_view.DicMarks[a_szName]) return mark->object().activeInHierarchy();
        if (engine::Button* button = a_view.Buttons[a_szName]) return button->object().activeInHierarchy();
        return false;
    }
    static int Position(ViewInputTemp& a_view) {
        HDicMark* mark = a_view.DicMarks["ToggleButtonSelPart"];
        auto* selector = mark ? mark->object().GetComponent<ToggleButtonSelector>() : nullptr;
        return selector ? selector->SelectedIndex() : -1;
    }
    static engine::NativeKeyboardField* Field(ViewInputTemp& a_view) {
        HDicMark* mark = a_view.DicMarks["InputFieldTemp"];
        return mark ? mark->object().GetComponent<engine::NativeKeyboardField>() : nullptr;
    }
    static bool Press(ViewInputTemp& a_view, const char* a_szName) {
        engine::Button* button = a_view.Buttons[a_szName];
        if (!button) return false;
        button->onClick().Invoke();
        return true;
    }
    // Types into the keyboard field, which the manual switch shows, and ends the edit.
    void Type(ViewInputTemp& a_view, const std::string& a_strText) {
        if (ToggleButton* manual = a_view.ToggleButtons["ToggleInputManually"]) manual->SetButtonOn(true);
        engine::NativeKeyboardField* field = Field(a_view);
        ASSERT_NE(field, nullptr);
        ASSERT_TRUE(field->object().activeInHierarchy());
        field->SetText(a_strText);
        field->onEndEdit().Invoke(a_strText);
    }
    // Answers the alert on top (OK or Cancel) and lets it close.
    void AnswerAlert(bool a_bOK) {
        HPopup* top = TopPopup();
        PopupAlert* alert = top ? top->object().GetComponent<PopupAlert>() : nullptr;
        ASSERT_NE(alert, nullptr) << "no alert open";
        if (a_bOK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        world.engine.StepPasses(2);
    }
    void CloseAlerts() {
        for (int i = 0; i < 5 && TopPopup(); ++i) AnswerAlert(true);
    }
    // Saves and steps until the screen has gone.
    bool SaveAndWait(ViewInputTemp& a_view) {
        engine::Ref<ViewInputTemp> view(&a_view);
        a_view.OnBtnDone();
        const bool closed = world.StepUntil([view] { return !view.Get(); });
        world.engine.DrainWorkers();
        world.engine.StepPasses(2);
        return closed;
    }

    ScopedFixtureTexts m_entryTexts{FixtureFolder("tempentry_texts")};
    std::vector<HParams> m_answers;
};

}  // namespace vesko::test
