#pragma once

#include <string>
#include <vector>

#include "features/vaccine/PhotoAttachmentList.h"
#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Task.h"

namespace vesko {

class ToggleButtonSelector;

// Writes a review of the selected child's first COVID-19 dose, or changes or deletes the review given as
// `data` (the caller's row node, changed in place on success). Without a dose it offers the dose screen and
// closes. The caller reads `Updated` and `Deleted` on the bag when this screen closes.
class ViewVaccineInputReview : public PublishedScript<ViewVaccineInputReview, ScreenScript<HView>> {
public:
    static constexpr int kDoseType = 104;
    static constexpr size_t kAddShownBelow = 2;

    ViewVaccineInputReview() = default;
    ViewVaccineInputReview(const ViewVaccineInputReview& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    bool OnBtnEscape() override {
        OnBtnBack();
        return false;
    }

    void OnBtnBack();
    void OnBtnInfo();
    void OnBtnDone();
    void OnBtnTrash();
    void OnPainChanged(int a_nIndex);
    int SelectedPain() const;
    void UpdateView();

    HKeyValueDataNode::Ptr m_latestVaccine;
    review::RowPtr m_dataCur;
    // With a thumbnail per photo.
    PhotoAttachmentList m_photos;

private:
    static void OfferDoseScreen();
    void ShowDose();
    void TakeReview();
    engine::Task<void> WriteAsync();
    engine::Task<void> DeleteAsync();
    // Each photo's addresses, uploading what is local; false when any of them came back empty.
    engine::Task<bool> UploadPhotosAsync(std::vector<review::Photo>& a_photos);
    void TakePhotos();
    void SetFlag(const char* a_szKey);
    void Close();

    ToggleButtonSelector* m_tgroupPain = nullptr;
    bool m_bClosed = false;
};

}  // namespace vesko
