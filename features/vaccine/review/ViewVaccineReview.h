#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "features/vaccine/review/ReviewListScreen.h"
#include "features/vaccine/review/VaccineReviewData.h"
#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HDicMark;
class HGameObject;
class HPageView;
class ToggleButton;

namespace engine {
class Object;
}

// The public board of vaccine reviews: a pager of best reviews above the paged list of all reviews, filtered
// by age group and vaccine, with likes, the advertising slot and the ways to writing, the user's own
// reviews and the detail.
class ViewVaccineReview : public PublishedScript<ViewVaccineReview, ReviewListScreen> {
public:
    using AgeFilterPtr = std::shared_ptr<review::AgeFilter>;
    using VaccineFilterPtr = std::shared_ptr<review::VaccineFilter>;

    static constexpr float kChipStartX = 90;
    static constexpr float kChipPadding = 96 + 30;
    static constexpr float kChipGap = 18;
    static constexpr int kAdPosition = 3;

    ViewVaccineReview() = default;
    ViewVaccineReview(const ViewVaccineReview& a_other) : PublishedScript(a_other) {}

    void OnInit() override;
    void OnBtnBack() override;
    void OnBtnWrite();
    void OnBtnMyReview();
    void OnBtnFilter();

    void RefreshBest();
    // The rows of the page reply last taken that are not cards yet.
    size_t RowsWaiting() const { return m_pendingPage.rows.size() - m_pendingPage.next; }
    void UpdateFilter();
    void UpdateReviewCount(const review::RowPtr& a_row);

    // Shared with the filter popup, which changes them in place.
    AgeFilterPtr m_bFilter01 = std::make_shared<review::AgeFilter>();
    VaccineFilterPtr m_bFilter02 = std::make_shared<review::VaccineFilter>();
    HKeyValueData m_ltBest;
    std::map<std::string, engine::Ref<HDicMark>> m_dicBesttems;
    std::vector<engine::Ref<engine::Object>> m_ltFilterItems;

    engine::Ref<HPageView> m_pageView;

private:
    // The rows of a page reply still to be made into cards.
    struct PendingPage {
        int index = 0;
        std::vector<review::RowPtr> rows;
        size_t next = 0;
        bool more = false;
    };
    // How long one frame may spend making cards (at least one card a frame).
    static constexpr std::chrono::milliseconds kRowBuildBudget{3};

    std::string ListOptions() const override;
    void OnListReply(int a_nPageIndex, const std::string& a_strReply) override;
    void BuildPendingRows();
    void BuildPendingRowsNextFrame();
    void OnBestReply(const std::string& a_strReply);
    engine::FrameTask AddHeaderNextFrame();
    void FillBest(int a_nPageIndex, HGameObject* a_page);
    void OpenListDetail(const review::RowPtr& a_row) override { OpenDetail(a_row, true); }
    void OpenDetail(const review::RowPtr& a_row, bool a_bFromList);
    void OnLike(const review::RowPtr& a_row, HDicObject& a_card) override;
    void PlaceAdSlot();
    void SetFilterToggle(bool a_bOn);
    engine::Object* Marked(const char* a_szName);

    PendingPage m_pendingPage;
    bool m_bHeaderAdded = false;
    bool m_bChipRowsWarned = false;
};

}  // namespace vesko
