#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/fever/NoteText.h"
#include "features/vaccine/PopupVaccination.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/fever/NoteFixture.h"

namespace vesko::test {

// The note fixture over the vaccination texts of tests/fixtures/vaccination_texts: 17 usable type rows
// (ids 3, 7, 1, 2, 20..30, 14 in this order, two texts that are no label_id left out), the names
// "name N" with id N (index 0 carries 999, index 46 carries 888), and the names of types 3 ("5, 1"),
// 7 ("46,2,5"), 1 ("0,60"), 14 ("9") and 2 (none).
class VaccinationFixture : public NoteFixture {
protected:
    VaccinationFixture() {
        Language::ResetForTests();
        Arrays::ResetForTests();
    }
    ~VaccinationFixture() override {
        Language::ResetForTests();
        Arrays::ResetForTests();
    }

    PopupVaccination* OpenRecord(HKeyValueDataNode::Ptr a_item = nullptr) {
        PopupVaccination* popup = Open<PopupVaccination>("PopupVaccination", a_item);
        // The rows are built ten a frame.
        world.engine.StepPasses(4);
        return popup;
    }
    // A record of child 7 an hour ago, as the diary gives it back.
    HKeyValueDataNode::Ptr Record(const std::string& a_strTypes, const std::string& a_strNames,
                                  const std::string& a_strMemo = "memo") {
        return Note(R"("data_1":"5","data_2":")" + a_strTypes + R"(","data_3":")" + a_strNames +
                    R"(","memo":")" + a_strMemo + R"(")");
    }

    static ToggleButton* RowToggle(HScrollItem* a_row) {
        return a_row->object().GetComponentInChildren<ToggleButton>(true);
    }
    static std::vector<std::string> Labels(PopupVaccination& a_popup) {
        std::vector<std::string> out;
        for (HScrollItem* row : a_popup.rows()) out.push_back(RowToggle(row)->GetText());
        return out;
    }
    static void Tick(PopupVaccination& a_popup, int a_nID) {
        bool found = false;
        for (HScrollItem* row : a_popup.rows())
            if (row->Params.GetInt("ID") == a_nID) {
                RowToggle(row)->OnBtnToggle();
                found = true;
            }
        EXPECT_TRUE(found) << "no row of type " << a_nID;
    }
    static float LayoutHeight(PopupVaccination& a_popup) {
        return a_popup.DicMarks["Layout"]->object().GetComponent<engine::RectTransform>()->sizeDelta().y;
    }
    static bool Interactable(PopupVaccination& a_popup, const char* a_szName) {
        if (engine::Button* b = a_popup.Buttons[a_szName]) return b->interactable();
        if (engine::InputField* f = a_popup.InputFields[a_szName]) return f->interactable();
        ADD_FAILURE() << "no " << a_szName;
        return false;
    }
    // Opens the names picker and answers it with the labels (none: the picker is left open).
    void PickNames(PopupVaccination& a_popup, const std::vector<std::string>& a_labels) {
        Press(a_popup, "BtnVaccineName");
        ASSERT_FALSE(PickerLabels().empty()) << "no names picker";
        PickLabels(a_labels);
    }
    void Later() { m_now = m_now.AddMinutes(1); }

    ScopedFixtureTexts m_vaccinationTexts{FixtureFolder("vaccination_texts")};
};

}  // namespace vesko::test
