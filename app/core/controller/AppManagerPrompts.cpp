/*
 * Puts two questions to the user, one about reviewing the app and one about advertising consent,
 * and starts scene changes. Answers arrive in popup callbacks, and those that need the controller
 * hold it through a weak reference and go on in frame tasks started on it. Review counters and the
 * yes or no of the consent are kept in DataManager, while the consent date is kept in AppData's
 * dbFever. A new consent answer is stored only after the server has accepted it.
 */
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/controller/ControllerTasks.h"
#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SystemOpener.h"

namespace vesko {

namespace {

constexpr const char* kReviewCount = "REVIEW_POPUP_VIEW_COUNT";
constexpr const char* kReviewMoved = "REVIEW_URL_MOVED";
constexpr const char* kReviewVersion = "REVIEW_URL_VERSION";
constexpr const char* kReviewMovedAt = "REVIEW_URL_MOVE_DATETIME";
constexpr const char* kNativeAgreeChecked = "AD_AGREE_NATIVE_CHECK";
constexpr const char* kAgreed = "MARKETING_AGREE_YN";
constexpr const char* kAgreeDate = "MARKETING_AGREE_DATE";
constexpr double kReviewBackOffDays = 30;
constexpr float kLoadingBackKeyDelay = 10.0f;

// A missing key reads as "", so the review switch counts as off and the numeric settings fall back
// to the default given to ToAtoi.
std::string AppValueText(const char* a_szKey) {
    const HKeyValueDataNode* node = AppData::current().appValue.FindChild(a_szKey);
    return node ? node->Value() : "";
}

std::string Text(const char* a_szKey) { return Language::GetString(a_szKey); }

// The same day and time two calendar years on; 29 February becomes 28 February.
DateTime AddTwoYears(const DateTime& a_date) {
    // The cap keeps the year at four digits, so 9998 gives 9999. A leap year plus two is not a
    // leap year, so 2024-02-29 becomes 2026-02-28.
    const int year = std::min(a_date.Year() + 2, 9999);
    int day = a_date.Day();
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (a_date.Month() == 2 && day == 29 && !leap) day = 28;
    return DateTime(year, a_date.Month(), day, a_date.Hour(), a_date.Minute(), a_date.Second(),
                    a_date.Millisecond());
}

// The function is taken by value so that the coroutine holds its own copy across the wait; a
// reference to the caller's temporary would dangle by the next frame.
engine::FrameTask AfterNextFrame(std::function<void()> a_work) {
    co_await engine::NextFrame{};
    a_work();
}

}  // namespace

// Checks the SHOW_REVIEW_POPUP switch, then the request interval, then the back-off after an
// earlier move to the store. a_bForce skips the last two but not the switch, and a forced request
// still raises the count.
bool AppManager::PushReviewPopup(REVIEW_POPUP_TYPE a_type, bool a_bForce) {
    if (AppValueText("SHOW_REVIEW_POPUP") != "Y") return false;
    // Counted on every request, also those refused below.
    const int32_t count = DataManager::GetInt(kReviewCount, 0) + 1;
    DataManager::SetInt(kReviewCount, count);
    if (!a_bForce) {
        int32_t interval = HString::ToAtoi(AppValueText("REVIEW_POPUP_INTERVAL"), 0);
        // The fallback also keeps the modulo below from dividing by zero. With an interval of 3,
        // requests 3, 6 and 9 pass and those between are refused.
        if (interval <= 0) interval = 3;
        if (count % interval != 0) return false;
        // After a move to the store both conditions must be met: another app version and at least
        // 30 days. Having moved with version 1.0, a user on 1.1 is still refused on day 20 and can
        // be asked on day 31.
        if (DataManager::GetBool(kReviewMoved, false)) {
            if (DataManager::GetString(kReviewVersion, "") == Config::GetString("APP_VER")) return false;
            const DateTime moved = DataManager::GetDateTime(kReviewMovedAt, DateTime::MinValue());
            // Kept as a fraction, so 29.5 days is still below the limit and refused.
            const double days =
                static_cast<double>(HTime::Now().ToLocalMilliseconds() - moved.ToLocalMilliseconds()) /
                86400000.0;
            if (days < kReviewBackOffDays) return false;
        }
    }
    Navigation* nav = Navigation::current();
    if (!nav) return false;
    if (a_type == REVIEW_POPUP_TYPE::QUIT) return nav->PushPopup("PopupQuit", HParams(), true) != nullptr;

    // The controller may be gone by the time the user answers or the next frame comes, so the
    // reference is asked again at both points.
    engine::Ref<AppManager> self(this);
    return nav->PushPopupAlert(
        Text("POPUP_REVIEW_NORMAL_TITLE"),
        [self](PopupAlert::ResultCode a_code, const HParams&) {
            AppManager* app = self.Get();
            if (!app) return;
            // Every result code other than OK counts as no and leads to the bug report offer.
            const bool yes = a_code == PopupAlert::ResultCode::OK;
            app->StartFrameTask(AfterNextFrame([self, yes] {
                if (AppManager* running = self.Get()) running->OnReviewAnswer(yes);
            }));
        },
        "", Text("BTN_YES"), Text("BTN_NO"));
}

void AppManager::OnReviewAnswer(bool a_bYes) {
    Navigation* nav = Navigation::current();
    if (!nav) return;
    if (a_bYes) {
        nav->PushPopupAlert(
            Text("POPUP_REVIEW_NORMAL_YES"),
            [](PopupAlert::ResultCode a_code, const HParams&) {
                if (a_code != PopupAlert::ResultCode::OK) return;
                const std::string version = Config::GetString("APP_VER");
                // PushReviewPopup reads these three values for its back-off. They are written
                // before the store opens and the app may leave the foreground. Declining here
                // writes nothing, so the question keeps coming at its normal interval.
                DataManager::SetBool(kReviewMoved, true);
                DataManager::SetString(kReviewVersion, version);
                DataManager::SetDateTime(kReviewMovedAt, HTime::Now());
                engine::OpenURL(
                    Config::GetString(DataManager::bIsIOS() ? "URL_APP_STORE" : "URL_GOOGLE_PLAY"));
            },
            "", Text("POPUP_REVIEW_NORMAL_ANS1"), Text("POPUP_REVIEW_NORMAL_ANS2"));
        return;
    }
    nav->PushPopupAlert(
        Text("POPUP_REVIEW_NORMAL_NO"),
        [](PopupAlert::ResultCode a_code, const HParams&) {
            if (a_code != PopupAlert::ResultCode::OK) return;
            if (Navigation* current = Navigation::current()) current->PushView("ViewInputBugReport");
        },
        "", Text("POPUP_REVIEW_NORMAL_ANS3"), Text("POPUP_REVIEW_NORMAL_ANS2"));
}

// The callback gets true once the server has accepted an answer, and false when no question was
// put or the server did not accept. It may be empty. A duplicate controller returns without
// calling it.
void AppManager::CheckAdAgree(HRunnable::FuncT<bool> a_cbChangeSuccess, bool a_bCheckForce) {
    if (m_bDuplicate) return;
    StartFrameTask(OnCheckAdAgree(std::move(a_cbChangeSuccess), a_bCheckForce));
}

engine::FrameTask AppManager::OnCheckAdAgree(HRunnable::FuncT<bool> a_cb, bool a_bCheckForce) {
    const std::shared_ptr<DBFever> db = AppData::current().dbFever;
    // Brings the consent date known to the native side into dbFever once, so that the checks below
    // read a single place. A text that cannot be parsed is stored as MinValue and, if kept, also
    // completes this step.
    if (!DataManager::GetBool(kNativeAgreeChecked, false)) {
        const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
        auto request = device->GetNativeAppDataAsync("ad_agree_date");
        const std::string native = co_await request;
        const DateTime date = HString::TryParseDateTime(native).value_or(DateTime::MinValue());
        // Marked done only once the date is kept, so that a diary not open yet tries again next time.
        if (db->SetString(kAgreeDate, HString::ToDateTimeToA(date)))
            DataManager::SetBool(kNativeAgreeChecked, true);
        else
            engine::Log::Warning("AppManager: the native consent date could not be kept; tried again later");
    }
    const DateTime date =
        HString::TryParseDateTime(db->GetString(kAgreeDate, "")).value_or(DateTime::MinValue());
    const bool agreed = DataManager::GetBool(kAgreed, false);
    const DateTime now = HTime::Now();
    const int32_t interval = HString::ToAtoi(AppValueText("CHECK_AD_INTERVAL"), 0);
    bool due = a_bCheckForce;
    // Only a refusal is asked again by interval. With CHECK_AD_INTERVAL missing the interval is 0,
    // so a refusal with a past date is due at the next check.
    if (!agreed && date.AddDays(interval) < now) due = true;

    Navigation* nav = Navigation::current();
    // An answer older than two years is asked again whether it was yes or no. With an interval of
    // 30, a refusal of 1 March is due after 31 March, while a yes of that day holds for two years.
    // An unknown date is MinValue and so counts as expired.
    if (nav && HUtil::IsConnectedInternet() && (AddTwoYears(date) < now || due)) {
        engine::Ref<AppManager> self(this);
        nav->PushPopupAlert(
            Text("msg_ad_agree"),
            [self, a_cb](PopupAlert::ResultCode a_code, const HParams&) {
                AppManager* app = self.Get();
                if (!app) return;
                // Cancel and Close both refuse.
                app->StartFrameTask(app->OnAdAgreeAnswer(a_code == PopupAlert::ResultCode::OK, a_cb));
            },
            Text("title_ad_agree"), Text("ad_agree"), Text("ad_disagree"));
        // From here OnAdAgreeAnswer reports through the callback; going on to the line below would
        // report false before the user has answered.
        co_return;
    }
    if (a_cb) a_cb(false);
}

// Sends the answer and stores it locally only when the reply carries rc 1. After a failure the old
// answer and date stay, so a later check judges by them again.
engine::FrameTask AppManager::OnAdAgreeAnswer(bool a_bAgree, HRunnable::FuncT<bool> a_cb) {
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", kLoadingBackKeyDelay);
    // One time serves the request, the message and the stored date, so the three agree.
    const DateTime now = HTime::Now();
    auto call = ApiManager::current().UpdateAdAgreeDateAsync(HString::ToDateTimeToA(now), a_bAgree);
    const std::string reply = co_await call;

    const HKeyValueData result = HKeyValueData::FromJsonString(HString::ParsingXml(reply, "response").Str());
    const HKeyValueDataNode* rc = result.FindChild("rc");
    // A reply without rc is a failure like any other code.
    if (rc && HString::ToAtoi(rc->Value(), 0) == 1) {
        std::string message = Text(a_bAgree ? "result_ad_agree" : "result_ad_disagree");
        HString::ReplaceAll(message, "[date]",
                            fmt::format("{:04}-{:02}-{:02}", now.Year(), now.Month(), now.Day()));
        DataManager::SetBool(kAgreed, a_bAgree);
        AppData::current().dbFever->SetString(kAgreeDate, HString::ToDateTimeToA(now));
        // The wait puts this popup after the HidePopupLoading at the end of the task, which runs
        // in the current frame.
        StartFrameTask(AfterNextFrame([message] {
            if (Navigation* nav = Navigation::current())
                nav->PushPopupAlert(message, {}, Text("title_ad_agree"), Text("BTN_CONFIRM_BLANK"));
        }));
        if (a_cb) a_cb(true);
    } else {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Text("COMMON_ERROR_ALERT_ERROR"), {}, "", Text("BTN_CONFIRM_BLANK"));
        if (a_cb) a_cb(false);
    }
    if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
}

// The name is moved into the task, which still compares it with the active scene frames after this
// call has returned. The second argument names the caller in the error log.
void AppManager::LoadScene(std::string a_strSceneName) {
    if (m_bDuplicate) return;
    StartFrameTask(ControllerTasks::LoadScene(std::move(a_strSceneName), "AppManager"));
}

}  // namespace vesko
