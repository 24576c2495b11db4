/*
 * Turns stored diary rows into temperatures, fever decisions and the bundle the main screen
 * refreshes from. CelsiusOf feeds IsFever, and ReadEpisodeEnd applies IsFever to decide whether an
 * open episode is over and when it ended. ReadFever joins that result with the recent readings,
 * the doses and the newest assessment, using just the diary it is given. TodaysReducers is the
 * variant that goes through AppData and stores its rows in the cache.
 */
#include "features/home/MainDiaryRead.h"

#include <fmt/format.h>

#include <mutex>
#include <set>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "framework/core/data/HString.h"
#include "platform/engine/Log.h"

namespace vesko {

std::optional<float> MainDiaryRead::CelsiusOf(const HKeyValueDataNode& a_row) {
    const std::string& typed = DiagnosisQuery::Member(a_row, "data_1");
    const std::optional<double> value = HString::TryParseDouble(typed, false);
    if (!value) {
        // Shared by all calls, and the reads may run on different threads, hence the lock. The set
        // keeps the ids already reported, so repeated refreshes do not log the same record again.
        static std::mutex s_lock;
        static std::set<std::string> s_logged;
        const std::string& id = DiagnosisQuery::Member(a_row, "_id");
        std::lock_guard lock(s_lock);
        if (s_logged.insert(id).second)
            engine::Log::Warning(fmt::format("A temperature record without a number is left out: {}", id));
        return std::nullopt;
    }
    // Narrowed to float to match the thresholds in IsFever. A typed 37.3 then equals 37.3f; kept
    // as a double it would be slightly larger and count as strictly above.
    const float v = static_cast<float>(*value);
    // Any unit other than "F" is taken as Celsius.
    if (DiagnosisQuery::Member(a_row, "data_2") == "F") return AppDataFunc::TempConvertor::Create().SetF(v).C;
    return v;
}

bool MainDiaryRead::IsFever(const HKeyValueDataNode& a_row, bool a_bStrictlyAbove) {
    const std::optional<float> c = CelsiusOf(a_row);
    if (!c) return false;
    const int pos = HString::ToAtoi(DiagnosisQuery::Member(a_row, "data_4"), 0);
    float threshold = 0;
    // A reading of 37.5 is a fever at position 1 but not at position 0. Any other position has no
    // threshold and is no fever, whatever its value.
    if (pos == 0)
        threshold = 38.0f;
    else if (pos == 1)
        threshold = 37.3f;
    else
        return false;
    return a_bStrictlyAbove ? *c > threshold : *c >= threshold;
}

std::optional<DateTime> MainDiaryRead::DateOf(const HKeyValueDataNode& a_row) {
    return HString::TryParseDateTime(DiagnosisQuery::Member(a_row, "date"));
}

// The zero padding keeps the names distinct: without it 11 January and 1 November 2024 would both
// be "2024111" instead of "20240111" and "20241101".
std::string MainDiaryRead::ReducerCacheName(const DateTime& a_now) {
    return fmt::format("{:04}{:02}{:02}", a_now.Year(), a_now.Month(), a_now.Day());
}

std::optional<HKeyValueData> MainDiaryRead::ReadTodaysReducers(DBFever& a_diary, int64_t a_nBabyID,
                                                               const DateTime& a_now) {
    // For 5 March 14:20 the range runs from 5 March 00:00 to 6 March 00:00.
    const DateTime from(a_now.Year(), a_now.Month(), a_now.Day());
    const DateTime to = from.AddDays(1);
    const DBFever::Where where("date>=? and date<=? and data_1=?",
                               {DBFever::StoredText(HString::ToDateTimeToA(from)),
                                DBFever::StoredText(HString::ToDateTimeToA(to)), DBFever::StoredText("0")});
    return a_diary.TryGetMDDataItems(2, a_nBabyID, where, "order by date desc");
}

std::optional<HKeyValueData> MainDiaryRead::TodaysReducers(int64_t a_nBabyID, const DateTime& a_now) {
    AppData& model = AppData::current();
    if (!model.dbFever) return std::nullopt;
    std::optional<HKeyValueData> rows = ReadTodaysReducers(*model.dbFever, a_nBabyID, a_now);
    // A failed query leaves the cache as it was, while a successful one without rows replaces it.
    if (rows) model.DataCache.ReducerListCache.Set(ReducerCacheName(a_now), *rows);
    return rows;
}

namespace {

// The open episode's end once no reading of the recent days reaches the thresholds: the newest reading
// strictly above them, or the episode's own start.
void ReadEpisodeEnd(DBFever& a_diary, int64_t a_nBabyID, const DateTime& a_now, MainFeverRows& a_rows) {
    // Kind 7 rows are the episodes, with the start in data_1 and the end in data_2. Each early
    // return leaves a_rows untouched, so the caller sees no end to write.
    std::optional<HKeyValueData> episodes =
        a_diary.TryGetMDDataItems(7, a_nBabyID, {}, "order by date desc limit 0, 1");
    if (!episodes) return;
    const HKeyValueDataNode::Ptr episode = episodes->Count() > 0 ? (*episodes)[0] : nullptr;
    if (!episode || !DiagnosisQuery::Member(*episode, "data_2").empty()) return;

    const DateTime since = a_now.AddDays(-AppDataFunc::DefaultMDDataSelectDays);
    const DBFever::Where recent("date>=?", {DBFever::StoredText(HString::ToDateTimeToA(since))});
    std::optional<HKeyValueData> lately =
        a_diary.TryGetMDDataItems(1, a_nBabyID, recent, "order by date desc");
    if (!lately) return;
    // At or above the threshold here, strictly above in the search below: an ear reading of
    // exactly 38.0 keeps the episode open but does not serve as its end.
    for (int i = 0; i < lately->Count(); ++i)
        if (HKeyValueDataNode::Ptr row = (*lately)[i]; row && MainDiaryRead::IsFever(*row, false)) return;

    // Read without a date limit, because a reading above the threshold can now only be older than
    // the window just checked.
    std::optional<HKeyValueData> all = a_diary.TryGetMDDataItems(1, a_nBabyID, {}, "order by date desc");
    if (!all) return;
    std::string end = DiagnosisQuery::Member(*episode, "data_1");
    for (int i = 0; i < all->Count(); ++i) {
        HKeyValueDataNode::Ptr row = (*all)[i];
        if (!row || !MainDiaryRead::IsFever(*row, true)) continue;
        end = DiagnosisQuery::Member(*row, "date");
        break;
    }
    // Set together and last, so an episode is not handed over without its end.
    a_rows.openEpisode = episode;
    a_rows.episodeEnd = std::move(end);
}

}  // namespace

MainFeverRows MainDiaryRead::ReadFever(DBFever& a_diary, int64_t a_nBabyID, const DateTime& a_now) {
    MainFeverRows rows;
    ReadEpisodeEnd(a_diary, a_nBabyID, a_now, rows);
    const DBFever::Where from("date>=?", {DBFever::StoredText(HString::ToDateTimeToA(a_now.AddHours(-12)))});
    rows.recent = a_diary.GetMDDataItems(1, a_nBabyID, from, "order by date desc");
    // Not TodaysReducers, which would go through AppData and its cache.
    rows.reducers = ReadTodaysReducers(a_diary, a_nBabyID, a_now);
    rows.latestResult = a_diary.GetMDDataItems(3, a_nBabyID, {}, "order by date desc limit 0, 1");
    return rows;
}

}  // namespace vesko
