#pragma once

#include <cstdint>
#include <string>

#include "features/vaccine/DiaryEditor.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Task.h"

namespace vesko {

class ToggleButtonSelector;

// The day's symptom level after a COVID-19 dose, opened by the post-dose start-popup message with its texts
// ("baby_id", "baby_name", "day", "vaccine_type", "vaccine_order"). Stores one type-107 record under the
// message's child, whichever child is selected, and leads to the review board.
class ViewVaccineInputReview2 : public PublishedScript<ViewVaccineInputReview2, ScreenScript<HView>> {
public:
    ViewVaccineInputReview2() = default;
    ViewVaccineInputReview2(const ViewVaccineInputReview2& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void OnBtnBack();
    void OnBtnInfo();
    void OnBtnDone();
    void OnLevelChanged(int a_nIndex);
    int SelectedLevel() const;

    int64_t m_nBabyID = 0;
    HKeyValueDataNode::Ptr m_dataCur;

private:
    engine::Task<void> SaveAsync();
    void Close();
    std::string Param(const char* a_szKey) const;

    DiaryEditor m_editor;
    ToggleButtonSelector* m_tgroupPain = nullptr;
    bool m_bClosed = false;
};

}  // namespace vesko
