#pragma once

#include <memory>

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/ScreenScript.h"

namespace vesko {

class HColorSelector;

// The board's filter: age groups and vaccines, chosen on working copies of the caller's two arrays. OK
// writes the copies into the caller's arrays; either way the popup closes first and then calls `cb`.
class PopupVaccineReviewFilter : public PublishedScript<PopupVaccineReviewFilter, ScreenScript<HPopup>> {
public:
    static constexpr int kSelected = 1;
    static constexpr int kUnselected = 0;

    PopupVaccineReviewFilter() = default;
    PopupVaccineReviewFilter(const PopupVaccineReviewFilter& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnClose();
        return false;
    }

    void OnBtnOK();
    void OnBtnClose();

    std::shared_ptr<review::AgeFilter> m_bFilter01;
    std::shared_ptr<review::VaccineFilter> m_bFilter02;
    review::AgeFilter m_bFilterTmp01{};
    review::VaccineFilter m_bFilterTmp02{};

private:
    HColorSelector* Item(int a_nGroup, int a_nIndex);
    void OnItem(int a_nGroup, int a_nIndex);
    void ShowItems();
    void CloseAndCall();

    bool m_bClosed = false;
};

}  // namespace vesko
