/*
 * Shows the review questions one after another and decides when they may appear again. Check runs
 * on each refresh: it clears what is on screen, tests the conditions, then stores the next date,
 * wires the buttons and opens the first question. The handlers set up by Wire switch between the
 * three banners and overwrite that one stored date. During the opening animation the flexible
 * frame rate is off, and m_bOpening records that EndOpening still has to turn it on again.
 */
#include "features/home/MainReviewBanner.h"

#include <optional>
#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/home/MainServerData.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/ui/animation/HAnimation.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SystemOpener.h"
#include "platform/engine/ui/Button.h"

namespace vesko {

namespace {

constexpr const char* kDateKey = "DATE_CHECK_REVIEW_BANNER";
constexpr const char* kBanners[] = {"BannerReview01", "BannerReview02", "BannerReview03"};

void Show(ViewMain& a_view, const char* a_szName, bool a_bActive) {
    if (HDicMark* mark = a_view.DicMarks[a_szName]) mark->object().SetActive(a_bActive);
}

// Replaces the stored date, counted from now, so the last call decides; Check parses the same text
// back.
void HideFor(int a_nDays) {
    DataManager::SetString(kDateKey, HString::ToDateTimeToA(HTime::Now().AddDays(a_nDays)));
}

HAnimation* OpeningOf(ViewMain& a_view) {
    HDicMark* mark = a_view.DicMarks["BannerReview01"];
    return mark ? mark->object().GetComponent<HAnimation>() : nullptr;
}

}  // namespace

std::array<int, 4> MainReviewBanner::Periods() {
    std::array<int, 4> periods = {7, 90, 30, 180};
    const std::string text = MainServerData::AppValueText("MAIN_REVIEW_BANNER_HIDE_PERIOD");
    // Starting with one empty part gives back() something to append to and makes the count one
    // more than the commas. "5,60,20,120" gives four parts; a trailing comma makes five and brings
    // back the defaults, as does an empty text.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 4) return periods;
    // Filled apart from the defaults, so a bad last part cannot leave a mix of both sets.
    std::array<int, 4> read{};
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<double> days = HString::TryParseDouble(parts[i], false);
        // A part that is no whole number of days leaves the defaults.
        if (!days || *days != static_cast<double>(static_cast<int>(*days)) || *days < 0) return periods;
        read[i] = static_cast<int>(*days);
    }
    return read;
}

void MainReviewBanner::Check(ViewMain& a_view) {
    // An opening cut short by this hide would leave the frame rate up for good.
    if (m_bOpening) {
        if (HAnimation* opening = OpeningOf(a_view)) opening->StopScaleAnimation();
        EndOpening();
    }
    // A question still unanswered at the next refresh disappears here, and the date stored when it
    // was shown then keeps it away.
    for (const char* banner : kBanners) Show(a_view, banner, false);
    if (!a_view.m_bInitBanner) {
        a_view.m_bInitBanner = true;
        return;
    }
    if (!MainServerData::AppValueOn("MAIN_REVIEW_BANNER_YN") || DataManager::GetInt("LAUNCH_COUNT", 0) < 7)
        return;
    const std::string until = DataManager::GetString(kDateKey, "");
    if (!until.empty()) {
        const std::optional<DateTime> date = HString::TryParseDateTime(until);
        // A date that cannot be parsed does not hold the banner back.
        if (date && HTime::Now() < *date) return;
    }
    const std::array<int, 4> periods = Periods();
    // Stored at the showing itself, so ignoring the banner also counts: 7 days by default, until
    // an answer writes a longer or shorter period.
    HideFor(periods[0]);
    Wire(a_view, periods);
    Show(a_view, "BannerReview01", true);
    Navigation* nav = Navigation::current();
    HAnimation* opening = OpeningOf(a_view);
    // Without an animation or a Navigation the banner simply stands open, and the frame rate is
    // left alone.
    if (!opening || !nav) return;
    opening->StopScaleAnimation();
    opening->ClearScaleAnimation();
    // Smooth whatever the frame markers say; on again at the end.
    nav->DisableFlexibleFrameRate();
    m_bOpening = true;
    const engine::Ref<ViewMain> self(&a_view);
    // Grows the height from 0.01 to full size while the width stays as it is. The callback tests
    // the view first, since m_bOpening belongs to a banner that goes with it.
    opening->AddScaleAnimation(engine::Vec3{1, 0.01f, 1}, engine::Vec3{1, 1, 1}, 0.2f, -1, nullptr,
                               [this, self] {
                                   // This banner lives as long as its screen.
                                   if (ViewMain* v = self.Get(); v && !v->IsDestroyed()) EndOpening();
                               });
    opening->PlayScaleAnimation();
}

void MainReviewBanner::EndOpening() {
    m_bOpening = false;
    if (Navigation* nav = Navigation::current()) nav->EnableFlexibleFrameRate();
}

void MainReviewBanner::Wire(ViewMain& a_view, const std::array<int, 4>& a_periods) {
    const engine::Ref<ViewMain> self(&a_view);
    auto bind = [&a_view, self](const char* a_szButton, std::function<void(ViewMain&)> a_fn) {
        engine::Button* button = a_view.Buttons[a_szButton];
        if (!button) return;
        // Wire runs at every showing, so without this a second showing would make one tap run its
        // handler twice. It also drops listeners added to these buttons elsewhere.
        button->onClick().RemoveAllListeners();
        button->onClick().AddListener([self, a_fn] {
            if (ViewMain* v = self.Get(); v && !v->IsDestroyed()) a_fn(*v);
        });
    };
    // Goes on to the bug-report question with the 90-day default already stored.
    bind("BtnReview01No", [a_periods](ViewMain& a_v) {
        HideFor(a_periods[1]);
        Show(a_v, "BannerReview01", false);
        Show(a_v, "BannerReview03", true);
    });
    // Stores no date: until the store question is answered, the one written by Check stands.
    bind("BtnReview01Yes", [](ViewMain& a_v) {
        Show(a_v, "BannerReview01", false);
        Show(a_v, "BannerReview02", true);
    });
    bind("BtnReview02No", [a_periods](ViewMain& a_v) {
        HideFor(a_periods[2]);
        Show(a_v, "BannerReview02", false);
    });
    bind("BtnReview02Yes", [a_periods](ViewMain& a_v) {
        HideFor(a_periods[3]);
        Show(a_v, "BannerReview02", false);
        // The date is stored and the banner closed before the store opens, so an empty address
        // still ends the question properly.
        const std::string store =
            Config::GetString(DataManager::bIsIOS() ? "URL_APP_STORE" : "URL_GOOGLE_PLAY");
        if (!store.empty()) engine::OpenURL(store);
    });
    // Neither answer to this question writes a date; the one from "BtnReview01No" remains.
    bind("BtnReview03No", [](ViewMain& a_v) { Show(a_v, "BannerReview03", false); });
    bind("BtnReview03Yes", [](ViewMain& a_v) {
        Show(a_v, "BannerReview03", false);
        if (Navigation* nav = Navigation::current()) nav->PushView("ViewInputBugReport");
    });
}

}  // namespace vesko
