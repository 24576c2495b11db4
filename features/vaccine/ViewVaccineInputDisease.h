#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "features/vaccine/DiaryEditor.h"
#include "features/vaccine/InputDiseaseRecord.h"
#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class AppData;
class HDicMark;
class HScrollRect;
class ToggleButton;
class ToggleButtonSelector;
namespace engine {
class InputField;
class Object;
}  // namespace engine

// The two-page health questionnaire before a COVID-19 vaccination, for the selected person: page 1 holds
// seven single-choice questions with their details and the occupational category, page 2 twenty on/off
// items on underlying conditions. One type-103 record per person: the newest one is edited, or a new row
// is prepared at opening and stored at the first save. Nothing is stored before Done; there is no delete.
class ViewVaccineInputDisease : public PublishedScript<ViewVaccineInputDisease, ScreenScript<HView>> {
public:
    // (success, the new code list).
    using PickCallback = std::function<void(bool, const std::string&)>;
    // (success, the picked date-time).
    using DateCallback = std::function<void(bool, const DateTime&)>;

    static constexpr std::array<const char*, 2> m_pageNames = {"Page01", "Page02"};
    static constexpr float kOccCategoryCellHeight = 160;
    static constexpr int kOccCategoryMax = 1;
    static constexpr int kDiseaseMax = 10;

    ViewVaccineInputDisease() = default;
    ViewVaccineInputDisease(const ViewVaccineInputDisease& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void InitLayout();
    void InitData();
    void UpdateView();
    // Page 1's checks in their order; the first failure is shown and scrolled to. Passes on page 2.
    bool ValidateInput();
    void OnBtnNext();
    void OnBtnDone();
    void OnBtnBack();

    // The pickers with an upper limit: a later pick is refused with "TEXT_OVER_TIME_T".
    void OnSelectDate(DateTime a_dateTimeOrigin, DateCallback a_cb, DateTime a_dtLimitMax);
    void OnSelectTime(DateTime a_dateTimeOrigin, DateCallback a_cb, DateTime a_dtLimitMax);
    void OnSelectOccCategory(const std::string& a_strIDs, PickCallback a_cb,
                             const std::string& a_strPopupTitle);
    void OnSelectDisease(int a_nDiseaseIndex, const std::string& a_strIDs, PickCallback a_cb,
                         const std::string& a_strPopupTitle);
    PopupPicker::ItemList GetOccCategoryPickerItems();
    PopupPicker::ItemList GetDiseasePickerItems(int a_nDiseaseIndex);
    // The cached lists, keyed by ID; empty when the data set has none.
    HKeyValueData& GetOccCategoryData();
    HKeyValueData& GetDiseaseData(int a_nDiseaseIndex);
    std::string OccCategoryIDtoName(const std::string& a_strIDs);
    std::string DiseaseIDtoName(int a_nDiseaseIndex, const std::string& a_strIDs);
    void OnBtnDisease(int a_nButtonIndex, const std::string& a_strPopupTitle);
    void OnBtnFreeText(int a_nButtonIndex);
    void OnBtnDate19();

    // The pages as the widgets show them, and back.
    input_disease::Page1 ReadPage1();
    input_disease::Page2 ReadPage2();
    void ApplyPage1(const input_disease::Page1& a_page);
    void ApplyPage2(const input_disease::Page2& a_page);

    ToggleButtonSelector* Group(int a_nQuestion) const;
    ToggleButtonSelector* GroupQ5Sub() const { return m_groupQ5Sub.Get(); }
    ToggleButton* Item(int a_nItem) const;
    bool IsSaving() const { return m_editor.IsSaving(); }

    AppData* m_appData = nullptr;
    int m_nPageIndex = 1;
    HKeyValueDataNode::Ptr m_dataCur;
    DateTime m_dateTimeP1Q3;
    DateTime m_dateTimeP1Q5;

private:
    void WireButton(const char* a_szName, void (ViewVaccineInputDisease::*a_fn)());
    void WireDetail(ToggleButtonSelector* a_group, std::vector<const char*> a_details);
    void WireField(const char* a_szName);
    void OnBtnDateQ(bool a_bQ5, bool a_bTime);
    void OnBtnP1Q8();
    void ShowOccCategory(const std::string& a_strIDs);
    void ShowDisease(int a_nItem, const std::string& a_strIDs);
    void OpenPicker(HKeyValueData& a_list, const std::string& a_strIDs, int a_nMax, float a_fCellHeight,
                    PickCallback a_cb, const std::string& a_strPopupTitle);
    void OpenDatePicker(bool a_bTime, DateTime a_dateTimeOrigin, DateCallback a_cb, DateTime a_dtLimitMax);
    void Alert(const std::string& a_strMessage, const std::string& a_strButton);
    void ScrollToWidget(engine::Object* a_obj);
    engine::Task<void> SaveAsync();
    void Close();

    engine::Object* Find(const char* a_szName);
    void SetActive(const char* a_szName, bool a_bActive);
    void SetText(const char* a_szName, const std::string& a_strText);
    void SetPlainText(const char* a_szName, const std::string& a_strText);
    std::string TextOf(const char* a_szName);
    std::string FieldText(const char* a_szName);
    void SetFieldText(const char* a_szName, const std::string& a_strText);
    HDicMark* Mark(const char* a_szName) { return DicMarks[a_szName]; }

    DiaryEditor m_editor;
    std::array<engine::Ref<ToggleButtonSelector>, input_disease::kQuestionCount> m_groups;
    engine::Ref<ToggleButtonSelector> m_groupQ5Sub;
    std::array<engine::Ref<ToggleButton>, input_disease::kItemCount> m_items;
    engine::Ref<HScrollRect> m_scrollRect;
    bool m_bQ1Locked = false;
    bool m_bClosed = false;
};

}  // namespace vesko
