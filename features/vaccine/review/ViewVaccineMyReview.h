#pragma once

#include <map>
#include <string>
#include <vector>

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HDicObject;
class HScrollItem;
class HScrollRect;

// The signed-in user's own reviews, page by page, with the board's cards; leads to the detail and the
// editor and tells the board through `Updated` and `Deleted` on its bag that reviews changed.
class ViewVaccineMyReview : public PublishedScript<ViewVaccineMyReview, ScreenScript<HView>> {
public:
    ViewVaccineMyReview() = default;
    ViewVaccineMyReview(const ViewVaccineMyReview& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void OnBtnBack();
    void OnBtnMore();
    void OnBtnWrite();
    void RequestList(int a_nPageIndex);
    void RefreshList();

    int m_nPageIndex = -1;
    std::string m_strLastRequestOptions;
    bool m_bRequestingList = false;
    HKeyValueData m_ltReview;
    std::map<std::string, engine::Ref<HScrollItem>> m_dicListItems;
    std::vector<engine::Ref<HScrollItem>> m_ltListItems;
    HKeyValueData m_vaccineDataByID;
    engine::Ref<HScrollRect> m_scrollRect;

private:
    void OnListReply(int a_nPageIndex, const std::string& a_strReply);
    void AddListRow(const review::RowPtr& a_row);
    void FillRow(HScrollItem& a_item, const review::RowPtr& a_row);
    void ResetList();
    void OpenDetail(const review::RowPtr& a_row);
    void OnLike(const review::RowPtr& a_row, HDicObject& a_card);
    void SetFlag(const char* a_szKey);

    bool m_bClosed = false;
};

}  // namespace vesko
