#pragma once

#include <array>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "features/fever/NotePopup.h"
#include "features/vaccine/VaccinationText.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "platform/engine/Ref.h"

namespace vesko {

// A routine vaccination of the selected child (a note record of kind 5): the time, the vaccination types
// ticked in a list, the vaccine products picked among those of the ticked types, and a memo. An existing
// record opens read-only, with Modify, Cancel, OK and delete; deleting the record the post-vaccination check
// reminders were armed for cancels them.
class PopupVaccination : public NotePopup<PopupVaccination> {
public:
    static constexpr int VACCINE_NAME_COUNT = VaccinationText::VACCINE_NAME_COUNT;
    static constexpr const char* KIND = "5";
    static constexpr float kReadModeLess = 360.f;
    static constexpr int kRowsPerFrame = 10;

    PopupVaccination() = default;
    PopupVaccination(const PopupVaccination& a_other) : NotePopup(a_other) {}

    void OnInit() override;
    void InitView();
    void UpdateView();
    void InputEnable(bool a_bEnabled);
    void OnBtnSave();
    void OnBtnDate();
    void OnBtnTime();
    void OnBtnVaccineName();
    void OnBtnTrash();

    // The built type rows in row order, and the ids of those switched on.
    std::vector<HScrollItem*> rows() const;
    std::vector<int> CheckedTypeIDs() const;
    // The name indexes the picker offers for the switched-on types, ascending.
    std::vector<int> OfferedNameIndexes() const;

    std::vector<std::string> m_arrVaccineType;
    std::vector<engine::Ref<HScrollItem>> m_arrVaccineTypeScrollItem;
    PopupPicker::ItemList m_ltVaccineItems;
    std::array<bool, VACCINE_NAME_COUNT> m_bArrShowVaccine{};
    std::array<bool, VACCINE_NAME_COUNT> m_bArrSelVaccine{};
    std::string m_strSelVaccineIDs;

private:
    void InitScroll();
    void BindRow(int a_nIndex, HScrollItem* a_row);
    void SetNames(const std::string& a_strText);
    engine::Task<void> SaveTask(std::string a_strTypes);
    engine::Task<void> DeleteTask();

    // The types of the shown record: rows built later switch on as they appear.
    std::set<int> m_setRecordTypes;
    // The parsed texts of m_arrVaccineType, by row.
    std::vector<VaccinationText::Labelled> m_types;
    bool m_bScrollInit = false;
};

}  // namespace vesko
