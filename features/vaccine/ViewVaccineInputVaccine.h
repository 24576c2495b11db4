#pragma once

#include <memory>
#include <string>

#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

class ToggleButtonSelector;
namespace engine {
class Button;
}

// One COVID-19 vaccine dose of the selected child (type 104: day, vaccine, dose number, place), new or
// edited, and the seven post-dose reminders armed by its save. A second dose opened as such shows the
// recorded first dose and may not lie on or before its day.
class ViewVaccineInputVaccine : public PublishedScript<ViewVaccineInputVaccine, ScreenScript<HView>> {
public:
    ViewVaccineInputVaccine() = default;
    ViewVaccineInputVaccine(const ViewVaccineInputVaccine& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void Refresh();
    void OnBtnBack();
    void OnBtnDate();
    void OnBtnTime();
    void OnBtnVaccineType();
    void OnBtnVaccinePlace();
    void OnBtnDone();
    void OnBtnTrash();
    // The first-dose question's answer (0 no, 1 yes).
    void OnFirstDoseAnswer(int a_nIndex);
    // A picked date or time after the picker's OK: refused with its alert, else taken.
    void OnDatePicked(DateTime a_dtPicked);
    void OnTimePicked(DateTime a_dtPicked);

    // The chosen rows' IDs, "" when none.
    std::string ChosenVaccineID() const;
    std::string ChosenPlaceID() const;
    bool IsSaving() const { return m_editor.IsSaving(); }

    int m_nViewType = 0;
    DateTime m_dateVaccineDate;
    DateTime m_dateMin = DateTime::MinValue();
    HKeyValueDataNode::Ptr m_dataCur;
    HKeyValueData m_vaccineData;
    PopupPicker::ItemList m_pickerVaccineItems;
    HKeyValueData m_vaccinePlace;
    PopupPicker::ItemList m_pickerVaccinePlaceItems;
    engine::Button* m_btnTrash = nullptr;

private:
    void LookUpFirstDose();
    void TakeRecord();
    engine::Task<void> SaveAsync();
    engine::Task<void> DeleteAsync();
    void OpenPicker(PopupPicker::ItemList& a_items, const char* a_szTitle);
    void OpenDatePicker(bool a_bTime);
    void SetActive(const char* a_szName, bool a_bActive);
    void SetText(const char* a_szName, const std::string& a_strText);
    void ShowChosen(const char* a_szText, const PopupPicker::ItemList& a_items, const char* a_szPlaceholder);
    void Close();

    DiaryEditor m_editor;
    ToggleButtonSelector* m_tgroupFirst = nullptr;
    bool m_bClosed = false;
};

}  // namespace vesko
