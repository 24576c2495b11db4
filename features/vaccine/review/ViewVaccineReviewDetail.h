#pragma once

#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/FrameTask.h"

namespace vesko {

class HDicMark;

// One review whole: the full comment, the photos and the like button. Its author can open it in the editor
// from here. The row is the caller's node, so a change made here shows in the caller's list; the caller
// reads `Updated` and `Deleted` on the bag when this screen closes.
class ViewVaccineReviewDetail : public PublishedScript<ViewVaccineReviewDetail, ScreenScript<HView>> {
public:
    ViewVaccineReviewDetail() = default;
    ViewVaccineReviewDetail(const ViewVaccineReviewDetail& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void OnBtnBack();
    void OnBtnModify();
    // Fills the card from the row again.
    void UpdateView();

    review::RowPtr m_dataCur;
    HKeyValueData m_vaccineDataByID;

private:
    void OnLike();
    engine::FrameTask CloseNextFrame();
    void SetFlag(const char* a_szKey);
    HDicMark* Card();

    bool m_bClosed = false;
};

}  // namespace vesko
