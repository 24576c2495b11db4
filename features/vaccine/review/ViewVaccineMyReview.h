#pragma once

#include <string>

#include "features/vaccine/review/ReviewListScreen.h"
#include "features/vaccine/review/VaccineReviewData.h"

namespace vesko {

class HDicObject;

// The signed-in user's own reviews, page by page, with the board's cards; leads to the detail and the
// editor and tells the board through `Updated` and `Deleted` on its bag that reviews changed.
class ViewVaccineMyReview : public PublishedScript<ViewVaccineMyReview, ReviewListScreen> {
public:
    ViewVaccineMyReview() = default;
    ViewVaccineMyReview(const ViewVaccineMyReview& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnBack() override;
    void OnBtnWrite();

private:
    std::string ListOptions() const override;
    void OnListReply(int a_nPageIndex, const std::string& a_strReply) override;
    void OnLike(const review::RowPtr& a_row, HDicObject& a_card) override;
    void OpenListDetail(const review::RowPtr& a_row) override;
    void SetFlag(const char* a_szKey);

    bool m_bClosed = false;
};

}  // namespace vesko
