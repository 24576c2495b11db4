#pragma once

#include <optional>
#include <string>
#include <vector>

#include "features/fever/MedicineDoseCheck.h"
#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupSimplePicker2.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppDataCache;
class ToggleButtonSelector;
namespace engine {
class InputField;
}  // namespace engine

// A medicine given to the selected child after a vaccination, new or edited (records with data_6 "1"): a
// fever reducer picked from the product lists of "MAIN" and dosed in mg through the tablet popup, another
// medicine or an antibiotic (a note). A reducer dose goes through the dose questions of the fever layer
// (MedicineDoseCheck) before it is stored; saving arms no reminder and asks for no assessment. Bag:
// "DataItem", "From" ("Timeline"), "Callback".
class ViewVaccineInputMedicine : public PublishedScript<ViewVaccineInputMedicine, ScreenScript<HView>> {
public:
    static ViewVaccineInputMedicine* current;

    ViewVaccineInputMedicine() = default;
    ViewVaccineInputMedicine(const ViewVaccineInputMedicine& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnDestroy() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void OnBtnBack();
    void OnBtnEatDate();
    void OnBtnEatTime();
    void OnBtnDone();
    void OnBtnTrash();

    // Index of the medicine kind (0 reducer, 1 other, 2 antibiotic) and of the reducer kind; -1 for none.
    int MedicineIndex() const;
    int ReducerIndex() const;
    bool IsInitDone() const { return m_bInit; }

    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateEatDateTime;

private:
    engine::Task<void> SaveAsync();
    engine::Task<void> DeleteAsync();
    void Prefill();
    void UpdateDateTexts();
    void OnReducerTypeChanged(int a_nIndex);
    void OnProductChosen(const SimplePickerBase<PopupSimplePicker2>::PopupPickerItem& a_item);
    void PickEatDateTime(PopupDatePicker::PickerType a_type);
    void FocusLater(engine::InputField* a_field);
    void SetFieldText(engine::InputField* a_field, const std::string& a_strText);
    std::string FieldText(engine::InputField* a_field) const;
    void Close();

    DiaryEditor m_editor;
    ToggleButtonSelector* m_tgroupMedicine = nullptr;
    ToggleButtonSelector* m_tgroupReducerType = nullptr;
    engine::InputField* m_ifMedicineName = nullptr;
    engine::InputField* m_ifMedicineDose = nullptr;
    engine::InputField* m_ifMemo = nullptr;
    bool m_bInit = false;
    bool m_bClosed = false;
};

}  // namespace vesko
