#pragma once

#include <string>

#include "features/fever/NotePopup.h"
#include "framework/ui/pickers/PopupPicker.h"

namespace vesko {

class ToggleButton;
class ToggleButtonSelector;

// The hospital visit: the visit time, a diagnosis from "arrDiagnosisSelList" (item 0 never offered; 8 is
// influenza) and a memo, and for influenza the type, when the symptoms started, another patient in the
// family or the group and the vaccination with its date, written as a note record of kind 3. The influenza
// block shows only while the inputs are enabled; the scroll view then takes the flexible height, and
// otherwise a preferred height of 400. Every picker refuses a future time at once.
class PopupInputHospital : public NotePopup<PopupInputHospital> {
public:
    static constexpr int kInfluenza = 8;
    static constexpr float kFixedScrollHeight = 400.f;

    PopupInputHospital() = default;
    PopupInputHospital(const PopupInputHospital& a_other) : NotePopup(a_other) {}

    void OnInit() override;
    void InitView();
    void UpdateView();
    void InputEnable(bool a_bEnabled);
    void OnBtnSave();
    void OnBtnDate();
    void OnBtnTime();
    void OnBtnDiagnosis();
    void OnBtnInfType();
    void OnBtnInfStartDate();
    void OnBtnInfStartTime();
    void OnBtnVaccinateDate();
    void OnBtnVaccSelect();

    // The start-time and vaccination choices as the groups hold them; -1 none.
    int StartTimeIndex() const { return m_nStartTime; }
    int VaccinationIndex() const { return m_nVaccHistory; }
    void SelectStartTime(int a_nIndex);
    void SelectVaccination(int a_nIndex);

    DateTime m_dateStartDate;
    DateTime m_dateVaccinateDate;
    int m_nSelDiagnosisType = -1;
    int m_nSelInfType = -1;
    PopupPicker::ItemList m_ltPickerDiagnosisItems;
    PopupPicker::ItemList m_ltPickerInfItems;
    PopupPicker::ItemList m_ltPickerInfStartTime;
    PopupPicker::ItemList m_ltPickerInfVaccTypes;

private:
    ToggleButtonSelector* Selector(const char* a_szName);
    ToggleButton* Toggle(const char* a_szName);
    // The choices of a radio row carry the labels of the array's items.
    void LabelGroup(const char* a_szGroup, const char* a_szArray);
    // The list picker over the items, built from the array on first use; a_take gets the chosen item.
    void PickFromList(PopupPicker::ItemList& a_items, const char* a_szArray, bool a_bSkipFirst,
                      bool a_bIdFromText, int a_nCurrent,
                      std::function<void(PopupInputHospital&, const PopupPicker::PopupPickerItem&)> a_take);
    engine::Task<void> SaveTask();

    int m_nStartTime = -1;
    int m_nVaccHistory = -1;
};

}  // namespace vesko
