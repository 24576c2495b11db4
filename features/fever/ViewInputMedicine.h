#pragma once

#include <memory>
#include <string>
#include <vector>

#include "features/fever/MedicineDoseCheck.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
class ToggleButtonSelector;
namespace engine {
class InputField;
class Text;
class Button;
}  // namespace engine

// One medicine given to the selected child: a fever reducer (kind, form, product and dose), another medicine
// or an antibiotic, with its time and a memo. Shows the weight-based dose hint (under 12 years) or the chosen
// product's guide (12 and over), turns powder sachets and tablets into a dose, lets the parent correct the
// weight, warns of ibuprofen and dexibuprofen on one day, and deletes an edited entry. The save puts a fever
// reducer through the dose checks (MedicineDoseCheck) and their questions first.
class ViewInputMedicine : public PublishedScript<ViewInputMedicine, ScreenScript<HView>> {
public:
    // The weight reminder's colours: a weight older than 15 days, else any other.
    static constexpr const char* kWeightStaleColour = "#C62828";
    static constexpr const char* kWeightHintColour = "#56687A";
    ViewInputMedicine() = default;
    ViewInputMedicine(const ViewInputMedicine& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void InitView();
    void UpdateView();
    void ProcCallback();
    void OnBtnBack();
    void OnBtnInfo();
    void OnBtnEatDate();
    void OnBtnEatTime();
    void PickEatDateTime(PopupDatePicker::PickerType a_type);
    void OnBtnWeight();
    void OnBtnTrash();
    void OnBtnOK();
    // The save: starts it and returns at once.
    void OnProcessDone();

    // The selections as codes: medicine kind index (0 reducer, 1 other, 2 antibiotic), form code 1 to 4 and
    // reducer kind code 1 to 3; -1 (form and kind: 0) for none.
    int MedicineIndex() const;
    int ShapeCode() const;
    int ReducerKind() const;
    bool IsInitDone() const { return m_bInit; }
    bool IsOverAge12() const { return m_bIsOverAge12; }

    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateEatDateTime;
    std::string m_strWeightOrigin;
    int m_nUnitWeight = 0;
    std::string m_strReducerListIDCur;

private:
    engine::Task<void> ProcessDoneAsync();
    engine::Task<void> DeleteAsync();
    void Finish(bool a_bCalledBack);
    void OnShapeChanged(int a_nIndex);
    void OnReducerTypeChanged(int a_nIndex);
    void OnPowderChosen(const SimplePickerBase<PopupSimplePicker>::PopupPickerItem& a_item);
    void OnProductChosen(const SimplePickerBase<PopupSimplePicker>::PopupPickerItem& a_item);
    void UpdateMixNotice(int a_nKind);
    void ShowAlert(const std::string& a_strKey);
    void FocusLater(engine::InputField* a_field);
    void Close();
    void SetActive(const char* a_szName, bool a_bActive);
    void SetText(const char* a_szName, const std::string& a_strText);
    std::string FieldText(engine::InputField* a_field) const;
    void SetFieldText(engine::InputField* a_field, const std::string& a_strText);
    float WeightKg() const;
    // The single-dose range in ml for the current weight and kind.
    void DoseRange(int a_nKind, float& a_fLo, float& a_fHi) const;
    // The product row of the chosen kind's list by "ID"; none when missing.
    HKeyValueDataNode::Ptr ProductRow(const std::string& a_strID) const;

    ToggleButtonSelector* m_tgroupMedicine = nullptr;
    ToggleButtonSelector* m_tgroupShape = nullptr;
    ToggleButtonSelector* m_tgroupReducerType = nullptr;
    engine::InputField* m_ifMedicineName = nullptr;
    engine::InputField* m_ifMedicineDose = nullptr;
    engine::InputField* m_ifMemo = nullptr;
    engine::Text* m_textMedicines = nullptr;
    engine::Text* m_textUnitDose = nullptr;
    engine::Text* m_textCapacity = nullptr;
    engine::Text* m_textComment = nullptr;
    engine::Text* m_textWeight = nullptr;
    engine::Text* m_textUnitWeight = nullptr;
    bool m_bInit = false;
    bool m_bIsOverAge12 = false;
    bool m_bClosed = false;
    SimplePickerBase<PopupSimplePicker>::Items m_ltPowderList;
    PopupScrollPicker::ColumnItems m_colTempItems;
};

}  // namespace vesko
