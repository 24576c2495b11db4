/*
 * Offers at most one location-based alert per evaluation. Start launches Run, which waits for the
 * start sequence and then calls Evaluate; that takes the stored position, walks the list and shows
 * the first entry Matches accepts. The list is kept on the screen object, and the time of each
 * showing is stored in DataManager under the entry's ID, where Matches reads it back to apply the
 * interval.
 */
#include "features/home/MainLocationPopup.h"

#include <cctype>
#include <optional>
#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/ads/AdManager.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"

namespace vesko {

namespace {

// Equal lengths are settled first, so the loop can index both strings. The casts matter because
// std::tolower is undefined for negative char values.
bool SameNoCase(const std::string& a_strA, const std::string& a_strB) {
    if (a_strA.size() != a_strB.size()) return false;
    for (size_t i = 0; i < a_strA.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a_strA[i])) !=
            std::tolower(static_cast<unsigned char>(a_strB[i])))
            return false;
    return true;
}

// Entries with the same ID share one log, so showing one also holds back the other.
std::string LogKey(const HKeyValueDataNode& a_entry) {
    return "LOCATION_POPUP_LOG_" + MainServerData::Member(a_entry, "ID");
}

}  // namespace

void MainLocationPopup::Start(ViewMain& a_view) { a_view.StartFrameTask(Run(a_view)); }

// The task is the screen's own, so the screen outlives every resumption.
engine::FrameTask MainLocationPopup::Run(ViewMain& a_view) {
    if (!a_view.m_bInitProc) co_await engine::Until{[&a_view] { return a_view.m_bInitProc; }};
    // No wait from here on: the log an alert stores is read by the evaluations that resume after this one.
    Evaluate(a_view);
}

void MainLocationPopup::Evaluate(ViewMain& a_view) {
    const double lat = DataManager::GetFloat("LAST_LOCATION_LAT", 0);
    const double lon = DataManager::GetFloat("LAST_LOCATION_LON", 0);
    // 0 is the default for a position not yet stored, so a latitude or longitude of exactly 0 also
    // counts as none.
    if (lat == 0 || lon == 0 || !AppData::current().InitJsonDataEnd()) return;
    // Looked up until it is found, then reused by later evaluations of this screen.
    if (!a_view.m_dataLocationPopup)
        a_view.m_dataLocationPopup = MainServerData::DataSetMember("APPDATA", "LOCATION_POPUP_DATA");
    const HKeyValueDataNode::Ptr list = a_view.m_dataLocationPopup;
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
        const HKeyValueDataNode::Ptr entry = (*list)[i];
        if (!entry || !Matches(*entry, lat, lon)) continue;
        Navigation* nav = Navigation::current();
        // Leaves before the log is written, so an entry that could not be offered is not marked as
        // shown.
        if (!nav) return;
        HParams params;
        if (const std::string text = MainServerData::Member(*entry, "PARAMS"); !text.empty())
            params = HParams::Create().SetString("PARAMS", text);
        const std::string link = MainServerData::Member(*entry, "LINK");
        // Stored before the alert: an evaluation that follows in the same frame finds the entry shown.
        DataManager::SetDateTime(LogKey(*entry), HTime::Now());
        // The callback owns copies of link and params because it runs after this loop has ended.
        // The banner is refreshed whichever button was pressed, and an empty link makes the
        // positive button a plain close.
        nav->PushPopupAlert(
            MainServerData::Member(*entry, "MSG"),
            [link, params](PopupAlert::ResultCode a_code, const HParams&) {
                if (a_code == PopupAlert::ResultCode::OK && !link.empty()) ScreenLink::Open(link, params);
                if (AdManager* ads = AdManager::current()) ads->RefreshBanner(false);
            },
            "", MainServerData::Member(*entry, "BTN_OK"), Language::GetString("close"));
        // Further matching entries wait for a later evaluation, in which the interval holds this
        // one back.
        return;
    }
}

// Language and "ACTIVE" are tested before the numbers are read, so entries for other languages or
// switched off cause no warning.
bool MainLocationPopup::Matches(const HKeyValueDataNode& a_entry, double a_fLat, double a_fLon) {
    if (!SameNoCase(MainServerData::Member(a_entry, "LANGUAGE"), Language::LANGUAGE_PREFIX())) return false;
    if (MainServerData::Member(a_entry, "ACTIVE") != "Y") return false;
    const std::string id = MainServerData::Member(a_entry, "ID");
    const std::optional<double> lat = MainServerData::Number(a_entry, "LAT");
    const std::optional<double> lng = MainServerData::Number(a_entry, "LNG");
    const std::optional<double> limit = MainServerData::Number(a_entry, "DISTANCE");
    const std::string intervalText = MainServerData::Member(a_entry, "INTERVAL_DAYS");
    // No interval at all means 0 days, so the entry may return at the next evaluation; text that
    // is not a number rejects the entry instead.
    const std::optional<double> interval =
        intervalText.empty() ? std::optional<double>(0) : MainServerData::Number(a_entry, "INTERVAL_DAYS");
    if (!lat || !lng || !limit || !interval) {
        m_log.WarnOnce("entry " + id,
                       "A location-popup entry has an unreadable position, distance or interval: \"" + id +
                           "\"; it is not shown");
        return false;
    }
    const DateTime shown = DataManager::GetDateTime(LogKey(a_entry), DateTime::MinValue());
    // An entry without a log counts from MinValue and so passes any ordinary interval. One shown
    // 36 hours ago gives 1.5, which passes an interval of 1 but not 2. A clock set back before the
    // last showing gives a negative value, which fails even an interval of 0.
    const double days =
        static_cast<double>(HTime::Now().ToLocalMilliseconds() - shown.ToLocalMilliseconds()) / 86400000.0;
    if (days < *interval) return false;
    if (*lat == 0 || *lng == 0) return false;
    const double km = HUtil::distance(a_fLat, a_fLon, *lat, *lng) / 1000.0;
    // A distance of 2500 becomes 2.5, which is inside a limit of 3 but not of 2.5. Written as a
    // negated range so that a NaN is rejected too.
    if (!(km >= 0 && km < *limit)) return false;
    if (MainServerData::Member(a_entry, "MSG").empty() || MainServerData::Member(a_entry, "BTN_OK").empty())
        return false;
    return true;
}

}  // namespace vesko
