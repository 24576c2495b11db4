/*
 * Turns one temperature reading into an assessment request and hands it to the diary's queue.
 * SendDiagnosis has BuildRequest reset m_feverData and fill it from diary queries, with
 * SetDailyLimits, SetVaccination and Check12Emergency writing their results straight into that
 * shared struct. The struct is then serialised, extended with the optional blocks and passed to
 * QueueAndSync, which leaves the storing to a coroutine on a later main-thread pass. That
 * coroutine stores one request at a time, starts the sync step and filters out stale results
 * before the callback sees them.
 */
#include "features/fever/DiagnosisManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/sync/DataSyncManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Task.h"

namespace vesko {

namespace {

// The holder is a function-local static, so it is constructed on first use, and it owns through a
// pointer so that ResetForTests can drop the manager and current() can build another.
std::unique_ptr<DiagnosisManager>& instance() {
    static std::unique_ptr<DiagnosisManager> s;
    return s;
}

constexpr const char* kNewestFirst = "order by date desc";
constexpr int32_t kTypeReading = 1;
constexpr int32_t kTypeDose = 2;
constexpr int32_t kTypeNote = 4;
// The mark of a day whose non-acetaminophen doses are of more than one kind.
constexpr int kMixedKinds = -1;

// The time-weighted mean of readings newest first: each reading but the newest weighs with the hours to the
// one after it. Readings whose date cannot be read are left out.
struct WeightedMean {
    // Only readings with a readable date are counted, so this can be lower than the number of
    // rows.
    int count = 0;
    float hours = 0;
    // Stays 0 with fewer than two readings, or when they span no time. Callers check hours > 0
    // before trusting it.
    float mean = 0;
    // Set only when count is above 0.
    DateTime oldest;
};

// The readings of the selected child between the times, newest first, each as its date, value and unit.
DiagnosisQuery::Rows ReadingsBetween(DBFever& a_diary, int64_t a_nBabyID, const DateTime& a_dtFrom,
                                     const DateTime& a_dtTo) {
    return DiagnosisQuery::Columns(a_diary, {"date", "data_1", "data_2"}, kTypeReading, a_nBabyID,
                                   DiagnosisQuery::Between(a_dtFrom, a_dtTo), kNewestFirst);
}

// Each value is held to have lasted from its own time until the next newer reading. With 39.0 at
// 12:00, 38.0 at 10:00 and 37.0 at 9:00, the sum is 38.0 * 2 + 37.0 * 1 = 113 over 3 hours, a mean
// of about 37.67; the newest 39.0 has lasted no time yet and has no weight. The rows must be
// newest first, or the hours turn negative.
WeightedMean WeightOlderReadings(const DiagnosisQuery::Rows& a_rows) {
    struct Reading {
        float value;
        DateTime date;
    };
    std::vector<Reading> readings;
    for (const std::vector<std::string>& row : a_rows) {
        const std::optional<DateTime> date = HString::TryParseDateTime(row[0]);
        if (date) readings.push_back({AppDataFunc::ReadingTemp(row[1], row[2], 0), *date});
    }
    WeightedMean result;
    result.count = static_cast<int>(readings.size());
    if (readings.empty()) return result;
    result.oldest = readings.back().date;
    float sum = 0;
    // Written as i + 1 < size because size() - 1 would wrap around if the list were ever empty
    // here.
    for (size_t i = 0; i + 1 < readings.size(); ++i) {
        const float hours = static_cast<float>(readings[i].date.ToLocalMilliseconds() -
                                               readings[i + 1].date.ToLocalMilliseconds()) /
                            3600000.f;
        sum += readings[i + 1].value * hours;
        result.hours += hours;
    }
    if (result.hours > 0) result.mean = sum / result.hours;
    return result;
}

// The readings matching the condition whose Celsius value is at least the threshold.
int CountAbove(DBFever& a_diary, int64_t a_nBabyID, const std::string& a_strCondition, float a_fThreshold) {
    // Each row carries its own unit, so the threshold is compared after conversion in code and not
    // in the query's condition.
    int count = 0;
    for (const std::vector<std::string>& row :
         DiagnosisQuery::Columns(a_diary, {"data_1", "data_2"}, kTypeReading, a_nBabyID, a_strCondition))
        if (AppDataFunc::ReadingTemp(row[0], row[1], 0) >= a_fThreshold) ++count;
    return count;
}

// The rows are in the order of the dose kinds, so kind 3 is row 2. A missing list or row gives 0,
// which SetDailyLimits must not divide by.
float DoseMax(AppData& a_model, int a_nRow) {
    HKeyValueDataNode* list = a_model.Data["MAIN"].FindChild("REDUCER_A_LIST");
    if (!list) return 0;
    const HKeyValueDataNode::Ptr row = (*list)[a_nRow];
    return row ? HString::ToAtof(DiagnosisQuery::Member(*row, "D_MAX_MG")) : 0;
}

// A result dated within the last hour, else none: an older answer belongs to an earlier request.
HKeyValueDataNode::Ptr RecentResult(HKeyValueDataNode::Ptr a_result) {
    // A result without a readable date is dropped as well, since its age cannot be told. One
    // exactly an hour old already counts as too old.
    if (!a_result) return nullptr;
    const std::optional<DateTime> date = HString::TryParseDateTime(DiagnosisQuery::Member(*a_result, "date"));
    if (!date || *date <= HTime::Now().AddHours(-1)) return nullptr;
    return a_result;
}

// The parameters are taken by value because the coroutine outlives the call that spawned it;
// references would dangle after the first suspension.
engine::Task<void> QueueThenSync(std::shared_ptr<DBFever> a_diary, HKeyValueData a_request,
                                 std::string a_strList, std::string a_strRegDt,
                                 std::shared_ptr<bool> a_storing, DiagnosisManager::SyncStep a_step,
                                 DiagnosisManager::ResultCallback a_cb) {
    // One store at a time, so list numbers follow the calls and the sync sends the request made last.
    while (*a_storing) co_await engine::NextFrame{};
    *a_storing = true;
    // A shared_ptr runs its deleter even for a null pointer, so the flag is cleared on each way
    // out of the coroutine, the failed store included. Without that, later requests would wait
    // forever. The flag is held until the sync step has been started, not until it has answered.
    const std::shared_ptr<void> release(nullptr, [a_storing](void*) { *a_storing = false; });
    auto store = a_diary->AddListDataAsync(std::move(a_request), std::move(a_strList), "DataList", -1, "",
                                           std::move(a_strRegDt), "none");
    if (!co_await store) {
        if (a_cb) a_cb(false, nullptr);
        co_return;
    }
    // The ok flag passes through untouched, so a sync that succeeded with a stale result reaches
    // the callback as (true, none).
    auto handOn = [cb = std::move(a_cb)](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
        if (cb) cb(a_bOk, RecentResult(std::move(a_result)));
    };
    if (a_step)
        a_step(std::move(handOn));
    else
        DataSyncManager::current().TrySyncDiagnosisData(std::move(handOn));
}

}  // namespace

// BuildRequest parses this text back into the tree it sends, so a field added to the struct
// reaches the request only when it is also added here.
std::string DiagnosisManager::FeverData::ToJsonString() const {
    HKeyValueData data;
    data.SetChild("temp", HString::ToFtoa(temp));
    data.SetChild("prevTemp", HString::ToFtoa(prevTemp));
    data.SetChild("prevprevTemp", HString::ToFtoa(prevprevTemp));
    data.SetChild("tempCnt", std::to_string(tempCnt));
    data.SetChild("avgFever", HString::ToFtoa(avgFever));
    data.SetChild("born_to_day", std::to_string(born_to_day));
    data.SetChild("reducer2hours", reducer2hours ? "1" : "0");
    data.SetChild("convulsion", std::to_string(convulsion));
    data.SetChild("above_volume_1", HString::ToFtoa(above_volume_1));
    data.SetChild("above_volume_2", HString::ToFtoa(above_volume_2));
    data.SetChild("onceAllowance", HString::ToFtoa(onceAllowance));
    data.SetChild("lastReducerKind", std::to_string(lastReducerKind));
    data.SetChild("checkVaccination", std::to_string(checkVaccination));
    data.SetChild("lastVaccination", std::to_string(lastVaccination));
    data.SetChild("fever_pos", std::to_string(fever_pos));
    data.SetChild("fever_unit", fever_unit);
    data.SetChild("baby_id", std::to_string(baby_id));
    data.SetChild("date", date);
    return data.ToJsonString();
}

// The model is bound by reference once, so a change of AppData::current() is not noticed until the
// instance is rebuilt.
DiagnosisManager::DiagnosisManager() : m_appData(AppData::current()) {}

DiagnosisManager& DiagnosisManager::current() {
    auto& s = instance();
    if (!s) s.reset(new DiagnosisManager());
    return *s;
}

void DiagnosisManager::ResetForTests() { instance().reset(); }

void DiagnosisManager::SendDiagnosis(int a_nPos, const DateTime& a_dtTime, ResultCallback a_cb,
                                     const std::string& a_strGroupID) {
    std::optional<HKeyValueData> request;
    // Tells a build that ran and found no reading from a transaction that never called it. Both
    // leave the request empty, but only the second calls for a build outside the transaction.
    bool built = false;
    const std::function<bool()> build = [&] {
        request = BuildRequest(a_nPos, a_dtTime, a_strGroupID);
        built = true;
        return true;
    };
    // The request's reads share one connection, which reads the schema once, and see one state of the
    // diary. A diary that cannot begin one gets the reads as before, each on its own.
    if (m_appData.dbFever) m_appData.dbFever->RunInTransaction(build);
    if (!built) build();
    if (!request) {
        if (a_cb) a_cb(false, nullptr);
        return;
    }
    QueueAndSync(std::move(*request), m_feverData.baby_id, std::move(a_cb));
}

std::optional<HKeyValueData> DiagnosisManager::BuildRequest(int a_nPos, const DateTime& a_dtTime,
                                                            const std::string& a_strGroupID) {
    // The helpers below write their fields only when their conditions hold, so without this reset
    // values of the previous request would carry over into this one.
    m_feverData = FeverData();
    FeverData& data = m_feverData;
    AppDataCache& cache = m_appData.DataCache;
    data.fever_pos = a_nPos;
    data.fever_unit = m_appData.option.UnitTemp() == 0 ? "C" : "F";
    // Settles the selection first: a stored child id that is gone falls back to the first child.
    const HKeyValueDataNode::Ptr child = cache.SelBabyData();
    const int64_t babyID = cache.SelBabyID();
    // The reads take only the columns they use, straight from the diary: the list caches' trees of whole
    // records were most of the request's time.
    DBFever& diary = *m_appData.dbFever;

    // The newest reading of each window at the position, windows without one leaving no gap.
    const std::string atPosition = " and data_4='" + std::to_string(a_nPos) + "'";
    // Hours relative to the reading's time: the last hour, the hour before it, and the two hours
    // before that.
    const double windows[3][2] = {{-1, 0}, {-2, -1}, {-4, -2}};
    std::vector<float> temps;
    for (const auto& window : windows) {
        const DiagnosisQuery::Rows rows = DiagnosisQuery::Columns(
            diary, {"data_1", "data_2"}, kTypeReading, babyID,
            DiagnosisQuery::Between(a_dtTime.AddHours(window[0]), a_dtTime.AddHours(window[1])) + atPosition,
            kNewestFirst);
        if (!rows.empty()) temps.push_back(AppDataFunc::ReadingTemp(rows[0][0], rows[0][1], 0));
    }
    if (temps.empty()) return std::nullopt;
    // Counts the windows that had a reading, from 1 to 3, not the readings. With readings 30
    // minutes and 3 hours ago, the empty middle window is skipped: the count is 2, the older value
    // becomes prevTemp and prevprevTemp stays 0.
    data.tempCnt = static_cast<int>(temps.size());
    data.temp = temps[0];
    if (temps.size() > 1) data.prevTemp = temps[1];
    if (temps.size() > 2) data.prevprevTemp = temps[2];

    // Without a child or a readable birthday the age stays 0. The division drops the part day, so
    // 36 hours give 1.
    if (child) {
        if (const std::optional<DateTime> born =
                HString::TryParseDateTime(DiagnosisQuery::Member(*child, "birthday")))
            data.born_to_day =
                static_cast<int>((a_dtTime.ToLocalMilliseconds() - born->ToLocalMilliseconds()) / 86400000);
        data.convulsion = HString::ToAtoi(DiagnosisQuery::Member(*child, "convulsion"), 0);
    }
    const float weight = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0;
    data.onceAllowance = AppDataFunc::ReducerDose::GetReducerDose(weight, 0.4f, 0);

    data.reducer2hours = DiagnosisQuery::Count(diary, kTypeDose, babyID,
                                               "data_1='0' and " + DiagnosisQuery::Between(
                                                                       a_dtTime.AddHours(-2), a_dtTime)) > 0;
    // These helpers store into m_feverData, so they belong after the reset and before the struct
    // is turned into JSON.
    SetDailyLimits(a_dtTime);
    SetVaccination(a_nPos, a_dtTime);
    const DiagnosisQuery::Rows recent = DiagnosisQuery::Columns(
        diary, {"data_4"}, kTypeDose, babyID,
        "data_1='0' and " + DiagnosisQuery::Between(a_dtTime.AddHours(-4), a_dtTime), kNewestFirst);
    // Only the newest dose of the last four hours counts; without one the kind stays at its
    // default of -1.
    if (!recent.empty()) data.lastReducerKind = HString::ToAtoi(recent[0][0], -1);
    Check12Emergency(a_nPos, a_dtTime);

    // One second after the reading's time. QueueAndSync passes this same text on when the request
    // is stored.
    data.date = HString::ToDateTimeToA(a_dtTime.AddSeconds(1));
    data.baby_id = babyID;

    // The block reads m_feverData.temp to decide on one of its entries, so the temperatures must
    // be set by now.
    const HKeyValueData covid = BuildCovidBlock(babyID, a_nPos, a_dtTime);
    HKeyValueData request = HKeyValueData::FromJsonString(data.ToJsonString());
    if (covid.Count() > 0) request.SetChild("covid19", covid.ToKeyValueDataNode());
    if (!a_strGroupID.empty()) request.SetChild("group_id", a_strGroupID);
    return request;
}

// Everything the later pass needs is copied now, because another SendDiagnosis may reset
// m_feverData before it runs. The storing flag is shared instead of copied, so all queued
// coroutines of this instance wait on the same one.
void DiagnosisManager::QueueAndSync(HKeyValueData a_request, int64_t a_nBabyID, ResultCallback a_cb) {
    HProcManager::RunOnMainThread(
        [diary = m_appData.dbFever, request = std::move(a_request),
         list = "DiagnosisQueue_" + std::to_string(a_nBabyID), regDt = m_feverData.date, storing = m_storing,
         step = m_syncStep, cb = std::move(a_cb)] {
            engine::Spawn(QueueThenSync(diary, request, list, regDt, storing, step, cb));
        },
        0, 0, "none");
}

void DiagnosisManager::SetDailyLimits(const DateTime& a_dtTime) {
    AppDataCache& cache = m_appData.DataCache;
    const HKeyValueDataNode::Ptr child = cache.SelBabyData();
    const float weight = child ? HString::ToAtof(DiagnosisQuery::Member(*child, "weight")) : 0;
    // From 12 years on doses and limits are milligrams, below that millilitres.
    const bool inMG = cache.SelBabyAge() >= 12;
    const float limit1 = inMG ? DoseMax(m_appData, 0) : AppDataFunc::ReducerDose::GetReducerDose(weight, 1);
    float limit2 = inMG ? DoseMax(m_appData, 1) : AppDataFunc::ReducerDose::GetReducerDose(weight, 2);

    // The limits are per calendar day: the query runs from midnight to the next midnight, not over
    // the 24 hours before the reading.
    const DateTime today(a_dtTime.Year(), a_dtTime.Month(), a_dtTime.Day());
    const DiagnosisQuery::Rows rows = DiagnosisQuery::Columns(
        *m_appData.dbFever, {"data_2", "data_4"}, kTypeDose, cache.SelBabyID(),
        "data_1='0' and " + DiagnosisQuery::Between(today, today.AddDays(1)), kNewestFirst);
    struct Dose {
        float amount;
        int kind;
    };
    std::vector<Dose> doses;
    // 0 while no kind above 1 was seen, then that kind, and kMixedKinds once a second one turns
    // up. Kind 1 has its own limit and never affects the mark.
    int mark = 0;
    for (const std::vector<std::string>& row : rows) {
        const int kind = HString::ToAtoi(row[1], 0);
        float amount = HString::ToAtof(row[0]);
        // Brings the amount to the unit of the limits, which are milligrams in this case.
        if (inMG) amount = AppDataFunc::CCtoMG(amount, kind);
        doses.push_back({amount, kind});
        if (kind > 1) {
            if (mark == 0)
                mark = kind;
            else if (mark != kind)
                mark = kMixedKinds;
        }
    }

    // Dexibuprofen on a mixed day counts as its ibuprofen equivalent, by the ratio of the daily maxima; a
    // data set without a usable dexibuprofen maximum leaves the amounts as they are.
    float dexiFactor = 1;
    // If rows 1 and 2 held 2400 and 1200, the factor would be 2 and 300 mg of kind 3 would count
    // as 600 against the limit of kind 2.
    if (mark == kMixedKinds && DoseMax(m_appData, 2) > 0)
        dexiFactor = DoseMax(m_appData, 1) / DoseMax(m_appData, 2);
    // Dexibuprofen alone has its own limit, in the unit of the sum.
    if (mark == 3)
        limit2 = inMG ? DoseMax(m_appData, 2) : AppDataFunc::ReducerDose::GetReducerDose(weight, 3);
    float sum1 = 0;
    float sum2 = 0;
    for (const Dose& dose : doses) {
        if (dose.kind == 1)
            sum1 += dose.amount;
        else
            sum2 += dose.kind == 3 ? dose.amount * dexiFactor : dose.amount;
    }
    // What is left of the day's limit; it turns negative once the doses exceed it.
    m_feverData.above_volume_1 = limit1 - sum1;
    m_feverData.above_volume_2 = limit2 - sum2;
}

// Looks for the newest matching note of the last 72 hours and counts the fever readings since.
// Both vaccination fields stay 0 without such a note, or when no reading after it reaches the
// threshold.
void DiagnosisManager::SetVaccination(int a_nPos, const DateTime& a_dtTime) {
    DBFever& diary = *m_appData.dbFever;
    const int64_t babyID = m_appData.DataCache.SelBabyID();
    const DiagnosisQuery::Rows notes =
        DiagnosisQuery::Columns(diary, {"date"}, kTypeNote, babyID,
                                DiagnosisQuery::Between(a_dtTime.AddHours(-72), a_dtTime) + " and data_1='5'",
                                "order by date desc limit 0, 1");
    if (notes.empty()) return;
    const std::optional<DateTime> vaccinated = HString::TryParseDateTime(notes[0][0]);
    if (!vaccinated) return;
    const DateTime v = *vaccinated;
    const float threshold = a_nPos == 0 ? 37.5f : 37.3f;
    if (CountAbove(diary, babyID, DiagnosisQuery::Between(v, v.AddHours(72)), threshold) == 0) return;
    const int firstDay = CountAbove(diary, babyID, DiagnosisQuery::Between(v, v.AddHours(24)), threshold);
    // Includes the first day's readings, so it is at least firstDay.
    const int twoDays = CountAbove(diary, babyID, DiagnosisQuery::Between(v, v.AddHours(48)), threshold);

    m_feverData.checkVaccination = 1;
    // The case depends on the hours since the vaccination and on the counts. At hour 60, a single
    // fever reading at hour 5 gives 1, a single one at hour 30 gives 2, and two at hours 5 and 10
    // give 3. The order of the branches matters: exactly one reading on the first day settles the
    // answer before the second day is looked at.
    if (a_dtTime < v.AddHours(24)) {
        if (firstDay >= 1) m_feverData.lastVaccination = 1;
    } else if (firstDay == 1) {
        m_feverData.lastVaccination = 1;
    } else if (a_dtTime < v.AddHours(48)) {
        if (twoDays >= 1) m_feverData.lastVaccination = 2;
    } else {
        m_feverData.lastVaccination = twoDays == 1 ? 2 : 3;
    }
}

// Readings of all positions enter the mean; the position only picks the threshold.
void DiagnosisManager::Check12Emergency(int a_nPos, const DateTime& a_dtTime) {
    const WeightedMean span = WeightOlderReadings(ReadingsBetween(
        *m_appData.dbFever, m_appData.DataCache.SelBabyID(), a_dtTime.AddHours(-12), a_dtTime));
    const float alarming = a_nPos == 0 ? 39.0f : 38.5f;
    // Four readings bunched into the last few hours do not speak for twelve, so the oldest must be
    // at least nine hours back. Otherwise avgFever keeps its 0.
    if (span.hours > 0 && span.mean > alarming && span.count >= 4 && span.oldest <= a_dtTime.AddHours(-9))
        m_feverData.avgFever = span.mean;
}

float DiagnosisManager::GetAvgTemp(int /*a_nPos*/, const DateTime& a_dtTime, int a_nHours) {
    const WeightedMean span = WeightOlderReadings(ReadingsBetween(
        *m_appData.dbFever, m_appData.DataCache.SelBabyID(), a_dtTime.AddHours(-a_nHours), a_dtTime));
    // The oldest reading may fall short of the span's start by up to three hours: for 48 hours it
    // must be at least 45 hours old, for 72 at least 69.
    if (span.hours > 0 && span.count >= 4 && span.oldest <= a_dtTime.AddHours(-(a_nHours - 3)))
        return span.mean;
    return 0;
}

}  // namespace vesko
