#pragma once

#include <array>

namespace vesko {

class ViewMain;

// The in-screen store-review banner of the main screen: from the second refresh of a screen object on,
// while "MAIN_REVIEW_BANNER_YN" is on, after seven launches and once "DATE_CHECK_REVIEW_BANNER" has passed,
// the first question ("BannerReview01") opens with a short scale animation; its answers lead to the store
// question ("BannerReview02") or the bug-report question ("BannerReview03"), and each answer puts the next
// showing off by one of the four hide periods.
class MainReviewBanner {
public:
    void Check(ViewMain& a_view);
    bool opening() const { return m_bOpening; }

    // The hide periods in days: 7, 90, 30, 180, replaced by "MAIN_REVIEW_BANNER_HIDE_PERIOD" only when that
    // has exactly four whole numbers.
    static std::array<int, 4> Periods();

private:
    void Wire(ViewMain& a_view, const std::array<int, 4>& a_periods);
    void EndOpening();

    bool m_bOpening = false;
};

}  // namespace vesko
