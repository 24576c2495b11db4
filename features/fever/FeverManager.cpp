/*
 * Takes one temperature reading through a fixed sequence of diary writes, then derives reminders
 * and warnings from what the diary holds. InputTemp refuses the entry or packs it into an Input,
 * which RunAsync owns through the episode, the child's flag, the reading, the alarm steps and the
 * assessment. The reading must be stored before the alarm steps, because they query the diary and
 * expect to find it there. GetMeasureType's code is both stored with the child and used by
 * SetFeverAlarm to choose the next reminder. A failed write of the episode or the reading ends the
 * run through Fail, and otherwise RequestAssessment is what answers the callback.
 */
#include "features/fever/FeverManager.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/diary/StorageTexts.h"
#include "app/core/model/AppData.h"
#include "app/core/model/AppDataFunc.h"
#include "app/device/native/AlarmManager.h"
#include "features/fever/DiagnosisManager.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/DataTable.h"
#include "framework/core/storage/UriEscape.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Both counts belong to the process and not to the instance, so ResetForTests leaves them as they
// are.
std::atomic<uint64_t> s_nSaved{0};
std::atomic<int> s_nRuns{0};

std::unique_ptr<FeverManager>& instance() {
    static std::unique_ptr<FeverManager> s;
    return s;
}

// Callers take row 0 as the newest and row 1 as the one before it, so they depend on this order.
constexpr const char* kNewestFirst = "order by date desc";
constexpr int kTypeReading = 1;
constexpr int kTypeDose = 2;
constexpr int kTypeNote = 4;
constexpr int kTypeEpisode = 7;

// Limits in Celsius, each being the first value of the next band. A reading of 37.4 is therefore a
// fever at position 1, whose limit is 37.3, but not at position 0, whose limit is 37.5.
struct Bounds {
    float low;
    float fever;
    float high;
};
constexpr Bounds kEar{36.0f, 37.5f, 40.0f};
constexpr Bounds kArmpit{35.0f, 37.3f, 39.5f};
const Bounds& BoundsAt(int a_nPos) { return a_nPos == 1 ? kArmpit : kEar; }

// Readings are typed to one decimal, so a difference of exactly two tenths-steps must not miss by rounding.
constexpr float kTenthSlack = 0.001f;

std::string DateText(const DateTime& a_dt) { return HString::ToDateTimeToA(a_dt); }
// The condition has no upper end, so rows dated later than now match as well.
std::string Since(const DateTime& a_dt) { return "date>='" + DiagnosisQuery::StoredDate(a_dt) + "'"; }

// None when the date does not parse; callers then go on as if the row had no usable time.
std::optional<DateTime> RowDate(const HKeyValueDataNode& a_row) {
    return HString::TryParseDateTime(DiagnosisQuery::Member(a_row, "date"));
}

// The selected child's live rows of the type, as the list caches read them but on a worker and without
// keeping them: over a long diary the statement and the tree of whole records are milliseconds of a
// frame, more with every row of the window.
engine::Task<HKeyValueData> RowsAsync(AppData& a_model, int a_nType, DBFever::Where a_where,
                                      std::string a_strOrder) {
    // This is no coroutine: the child's id is read at the moment of the call, so a query begun
    // after a wait uses whichever child is selected by then.
    return a_model.dbFever->GetMDDataItemsAsync(a_nType, a_model.DataCache.SelBabyID(), std::move(a_where),
                                                std::move(a_strOrder));
}

// Frees the rows on a worker: over a dense diary the tree of a window of whole records takes milliseconds of
// a frame to free. The rows the caller still holds stay alive.
void FreeOnWorker(HKeyValueData a_rows) {
    // The tree is emptied inside the worker's function and not left to the pointer's last owner,
    // which could be released on another thread.
    auto rows = std::make_shared<HKeyValueData>(std::move(a_rows));
    HProcManager::RunInThread([rows] { *rows = HKeyValueData(); });
}

std::string ReminderText(const std::string& a_strName) {
    std::string text = Language::GetString("alret_reducer_2h_checked");
    HString::ReplaceAll(text, "[name]", a_strName);
    return text;
}

}  // namespace

// What one run needs, kept in the run's coroutine frame. The steps take it by reference and may do
// so across their waits, because RunAsync awaits each of them before its frame ends.
struct FeverManager::Input {
    float value = 0;
    int pos = 0;
    DateTime feverTime;
    DateTime checkTime;
    std::string from;
    bool convulsion = false;
    HKeyValueDataNode::Ptr modify;
    InputCallback cb;
    std::string groupID;
    std::string inputType;
    bool showGuide = true;
    bool sendAlarm = true;
};

FeverManager& FeverManager::current() {
    std::unique_ptr<FeverManager>& s = instance();
    if (!s) s.reset(new FeverManager(AppData::current()));
    return *s;
}

// A suspended run still reads members of this object when it resumes, so RunsInFlight must have
// reached 0 before the instance goes.
void FeverManager::ResetForTests() { instance().reset(); }

uint64_t FeverManager::SavedCount() { return s_nSaved.load(); }

int FeverManager::RunsInFlight() { return s_nRuns.load(); }

FeverManager::FeverManager(AppData& a_appData) : m_appData(a_appData) {}

bool FeverManager::IsPlausible(float a_fValue, int a_nUnit) {
    return AppDataFunc::IsPlausibleTemp(a_fValue, a_nUnit);
}

void FeverManager::InputTemp(float a_fInputTemp, int a_nMeasurePos, DateTime a_dtFeverTime,
                             DateTime a_dtCheckTime, std::string a_strInputFrom, bool a_bConvulsion,
                             HKeyValueDataNode::Ptr a_dataModify, InputCallback a_cb,
                             std::string a_strGroupID, std::string a_strInputType, bool a_bShowGuide,
                             bool a_bSendAlarm) {
    const int unit = m_appData.option.UnitTemp();
    const bool recordable = IsPlausible(a_fInputTemp, unit) && (a_nMeasurePos == 0 || a_nMeasurePos == 1);
    if (!recordable || !m_appData.DataCache.SelBabyData()) {
        engine::Log::Warning("FeverManager: reading refused");
        // The parent is told: the callers keep their entry open on (false, none).
        if (!recordable)
            if (Navigation* nav = Navigation::current())
                nav->PushPopupAlert(Language::GetString("temp_not_recorded"), {}, "",
                                    Language::GetString("BTN_OK"));
        // A refused entry gets its answer before InputTemp returns, so the caller must be ready
        // for the callback during the call itself.
        if (a_cb) a_cb(false, nullptr);
        return;
    }
    Input input{a_fInputTemp,
                a_nMeasurePos,
                a_dtFeverTime,
                a_dtCheckTime,
                std::move(a_strInputFrom),
                a_bConvulsion,
                std::move(a_dataModify),
                std::move(a_cb),
                std::move(a_strGroupID),
                std::move(a_strInputType),
                a_bShowGuide,
                a_bSendAlarm};
    // Counted before the spawn, so that RunsInFlight already includes the run when InputTemp
    // returns; RunAsync takes it off again.
    ++s_nRuns;
    engine::Spawn(RunAsync(std::move(input)));
}

void FeverManager::Fail(const InputCallback& a_cb) {
    // A full disk, a read-only or a damaged file each need something else of the parent.
    const std::shared_ptr<DBFever>& diary = AppData::current().dbFever;
    // Without a diary there is no cause to ask for, and the alert falls back to the text for
    // Other.
    const engine::StoreFailure kind = diary ? diary->LastFailure() : engine::StoreFailure::Other;
    if (Navigation* nav = Navigation::current()) nav->PushPopupAlert(StoreFailureText(kind), {}, "", "OK");
    if (a_cb) a_cb(false, nullptr);
}

engine::Task<void> FeverManager::RunAsync(Input a_input) {
    // A shared pointer runs its deleter even when it holds null, so the count drops on each way
    // out of the coroutine, the early returns through Fail included.
    const std::shared_ptr<void> ended(nullptr, [](void*) { --s_nRuns; });
    AppDataCache& cache = m_appData.DataCache;
    // The run keeps its own share of the diary, so the store outlives the waits below even if the
    // model lets go of it.
    const std::shared_ptr<DBFever> diary = m_appData.dbFever;
    // Comparisons further down use this Celsius value, while the record keeps the number in the
    // user's unit.
    const float tempC =
        AppDataFunc::TempConvertor::Create().Set(a_input.value, m_appData.option.UnitTemp()).C;
    const bool isNew = !a_input.modify;
    const std::string feverTime = DateText(a_input.feverTime);

    // The episode: the newest one started by the reading's time, or a new one when that is closed.
    auto readEpisode =
        RowsAsync(m_appData, kTypeEpisode, "data_1<='" + DiagnosisQuery::StoredDate(a_input.checkTime) + "'",
                  "order by date desc limit 0, 1");
    HKeyValueData episodes = co_await readEpisode;
    HKeyValueDataNode::Ptr episode = episodes[0];
    // A filled data_2 marks the episode as closed. An open one is reused, so readings of the same
    // fever do not each start another.
    if (!episode || !DiagnosisQuery::Member(*episode, "data_2").empty()) {
        episode = diary->NewMDDataItem(kTypeEpisode);
        episode->SetChild("data_1", feverTime);
        // An edited reading may lie well in the past, so its new episode is dated to the start of
        // the fever. For a new reading the row keeps the date it was created with.
        if (!isNew) episode->SetChild("date", feverTime);
        if (!co_await diary->UpdateMDDataItemAsync(episode)) co_return Fail(a_input.cb);
        // Tied to the opening of an episode: a new 38.6 that starts one asks for the hospital
        // reminder, while the same value in an episode already open, or from an edit, does not.
        if (isNew && tempC >= 38.5f) SetHospitalAlarm();
    }
    // The start entered with the latest reading wins: if the open episode began at 08:00 and the
    // parent now says 09:30, both of its times move to 09:30. An episode created just above
    // already matches and is not written twice.
    if (DiagnosisQuery::Member(*episode, "data_1") != feverTime) {
        episode->SetChild("data_1", feverTime);
        episode->SetChild("date", feverTime);
        if (!co_await diary->UpdateMDDataItemAsync(episode)) co_return Fail(a_input.cb);
    }

    if (HKeyValueDataNode::Ptr child = cache.SelBabyData()) {
        const bool known = HString::ToAtoi(DiagnosisQuery::Member(*child, "convulsion"), 0) != 0;
        // Written only on a change, so an unchanged answer costs no further write of the child's
        // record.
        if (known != a_input.convulsion) {
            child->SetChild("convulsion", a_input.convulsion ? "1" : "0");
            cache.ApplySelBabyDataToDB();
        }
    }

    // An edit fills the record that was handed in, which keeps its identity; only a new reading
    // takes an id from the counter.
    HKeyValueDataNode::Ptr reading = a_input.modify;
    if (isNew) {
        // The id is taken on a worker: the counter's write would wait for the disk within a frame.
        const int64_t id = co_await diary->GetNextLocalIndexAsync();
        reading = diary->NewMDDataItem(kTypeReading, id);
    }
    // The number and its unit letter belong together, for instance 101.3 with F. Changing one
    // without the other would alter the temperature that later reads compute.
    reading->SetChild("data_1", HString::ToFtoa(a_input.value));
    reading->SetChild("data_2", m_appData.option.UnitTemp() == 0 ? "C" : "F");
    reading->SetChild("data_3", a_input.from);
    reading->SetChild("data_4", std::to_string(a_input.pos));
    reading->SetChild("data_5", a_input.inputType);
    reading->SetChild("date", DateText(a_input.checkTime));
    // An empty group leaves the one an edited record already has.
    if (!a_input.groupID.empty()) reading->SetChild("group_id", a_input.groupID);
    if (!co_await diary->UpdateMDDataItemAsync(reading)) co_return Fail(a_input.cb);
    // Raised only after the write succeeded, so a screen that refreshes on the new count finds the
    // row. Edits count too.
    ++s_nSaved;

    // The steps take a frame apiece, so that what each does with its rows falls in a frame of its own.
    if (a_input.sendAlarm) {
        co_await engine::NextFrame{};
        // When the steps answer false, as for a back-dated reading, the jump warning is skipped
        // along with the reminders.
        if (co_await RunAlarmStepsAsync(a_input, tempC)) {
            co_await engine::NextFrame{};
            auto check = CheckErrorAsync(tempC, DiagnosisQuery::Member(*reading, "_id"));
            co_await check;
        }
    }
    if (a_input.showGuide) co_await engine::NextFrame{};
    // Once the reading is saved, the callback is answered from here alone, so each path after the
    // save has to reach this call.
    RequestAssessment(a_input);
}

// Sets a reminder for 16:00 unless the selected child has a matching note from the last four days.
// The query runs directly on the calling thread, unlike the awaited reads of the run.
void FeverManager::SetHospitalAlarm() {
    AppDataCache& cache = m_appData.DataCache;
    const int64_t babyID = cache.SelBabyID();
    // Read as a table, which answers none when the statement fails (the tree reads answer the rows read so
    // far), so that a failed read is told from an empty list: without the list the reminder could duplicate
    // a noted visit, so none is set.
    const std::string where = "where baby_id=" + std::to_string(babyID) + " and type=4 and " +
                              Since(HTime::Now().AddDays(-4)) + " and data_1='3' and is_delete=0 " +
                              kNewestFirst;
    const std::optional<DataTable> table = m_appData.dbFever->SelectQueryRetDataTable("*", where, "md_data");
    if (!table) {
        engine::Log::Info("FeverManager: hospital notes unreadable, no hospital reminder");
        return;
    }
    HKeyValueData notes;
    for (const DataRow& row : table->Rows) {
        // Rows are keyed by their id and their texts unescaped, because the table read returns
        // them in the stored, escaped form.
        HKeyValueDataNode& note = notes[DataValueText(row["_id"])];
        for (const std::string& column : table->Columns)
            note.SetChild(column, UriEscape::Unescape(DataValueText(row[column])));
    }
    // The cache is refreshed before the decision, so it is right whether or not a reminder
    // follows, and an empty result clears old notes.
    cache.MemoListCache.Set("TOTAL", notes);
    if (!table->Rows.empty()) return;
    const DateTime now = HTime::Now();
    const DateTime today{now.Year(), now.Month(), now.Day(), 16, 0, 0};
    // Up to 06:59 the reminder falls on the same day, from 07:00 on the next: 06:30 gives today at
    // 16:00, 07:10 tomorrow. The offset keeps its id apart from the dose reminder, which uses the
    // child's id alone: child 12 has 80012 here and 12 there.
    AlarmManager::SetAlarm(now.Hour() <= 6 ? today : today.AddDays(1),
                           static_cast<int>(babyID + kHospitalAlarmOffset), 1, babyID,
                           Language::GetString("msg_hospital_alarm"));
}

engine::Task<bool> FeverManager::RunAlarmStepsAsync(const Input& a_input, float a_fTempC) {
    AppDataCache& cache = m_appData.DataCache;
    const DateTime now = HTime::Now();
    const int64_t babyID = cache.SelBabyID();

    // The window runs back from now and not from the reading's own time. It normally contains the
    // reading just saved, which makes row 1 the one to compare with.
    auto readRecent = RowsAsync(
        m_appData, kTypeReading,
        Since(now.AddHours(-12)) + " and data_4='" + std::to_string(a_input.pos) + "'", kNewestFirst);
    HKeyValueData recent = co_await readRecent;
    const HKeyValueDataNode::Ptr newest = recent[0];
    const HKeyValueDataNode::Ptr previous = recent.Count() > 1 ? recent[1] : nullptr;
    FreeOnWorker(std::move(recent));
    // No row means that even the saved reading is older than twelve hours, so there is nothing to
    // remind of.
    if (!newest) co_return false;
    // An equal time passes, since the newest row is usually this very reading. One entered for
    // 10:00 when 11:00 is already on record at the same position ends here, and the reminders stay
    // as the later one left them.
    if (const std::optional<DateTime> newestDate = RowDate(*newest);
        newestDate && a_input.checkTime < *newestDate)
        co_return false;

    // A fever within a day of a vaccination counts the checks from this reading.
    auto readVaccination = RowsAsync(m_appData, kTypeNote, Since(now.AddDays(-1)) + " and data_1='5'",
                                     "order by date desc limit 0, 1");
    HKeyValueData vaccination = co_await readVaccination;
    if (const HKeyValueDataNode::Ptr note = vaccination[0]) {
        if (const std::optional<DateTime> v = RowDate(*note)) {
            auto readAfter = RowsAsync(m_appData, kTypeReading, DiagnosisQuery::Between(*v, v->AddHours(24)),
                                       "order by date asc");
            HKeyValueData after = co_await readAfter;
            bool fever = false;
            for (int i = 0; i < after.Count() && !fever; ++i) {
                const HKeyValueDataNode::Ptr row = after[i];
                if (!row) continue;
                const float c = AppDataFunc::ReadingTemp(*row, 0);
                const int pos = HString::ToAtoi(DiagnosisQuery::Member(*row, "data_4"), 0);
                // These limits are not those of Bounds: position 0 needs 38.0 here instead of
                // 37.5, so 37.6 there counts as a fever for re-measuring but not after a
                // vaccination.
                fever = pos == 0 ? c >= 38.0f - kTenthSlack : c >= 37.3f - kTenthSlack;
            }
            FreeOnWorker(std::move(after));
            if (fever) {
                // The old reminder goes first, so the checks start afresh from this reading.
                AlarmManager::CancelVaccinationAlarm(babyID);
                AlarmManager::SetVaccinationAlarm(a_input.checkTime, babyID, *v);
            }
        }
    }

    co_await engine::NextFrame{};
    const int code = GetMeasureType(previous.get(), a_fTempC, a_input.pos);
    if (HKeyValueDataNode::Ptr child = cache.SelBabyData()) {
        child->SetChild("sensing_gaps", std::to_string(code));
        // Written on a worker: on the main thread the write's waits for the disk fall within one frame.
        co_await m_appData.dbFever->UpdateBabyDataItemAsync(child);
        cache.UpdateBabyListCache();
    }

    co_await engine::NextFrame{};
    auto readDoses =
        RowsAsync(m_appData, kTypeDose, "data_1='0' and " + Since(now.AddHours(-24)), kNewestFirst);
    HKeyValueData doses = co_await readDoses;
    const HKeyValueDataNode::Ptr dose = doses[0];
    FreeOnWorker(std::move(doses));
    // A dose whose date cannot be read is treated like no dose at all.
    const std::optional<DateTime> eaten = dose ? RowDate(*dose) : std::nullopt;
    // The age of the newest dose decides. At 12:00, a dose from 09:50 leaves only the re-measure
    // reminder to set; one from 10:15 also gets the two-hour reminder, at 12:15; one from 11:00 is
    // under 90 minutes old, and nothing is set or cancelled.
    if (!eaten || eaten->AddHours(2) < now) {
        SetFeverAlarm(code, a_input.checkTime);
    } else if (eaten->AddMinutes(90) < now) {
        SetFeverAlarm(code, a_input.checkTime);
        const HKeyValueDataNode::Ptr child = cache.SelBabyData();
        const std::string name = child ? DiagnosisQuery::Member(*child, "name") : "";
        AlarmManager::CancelAlarm(static_cast<int>(babyID));
        AlarmManager::SetAlarm(eaten->AddHours(2), static_cast<int>(babyID), 0, babyID, ReminderText(name));
    }
    co_return true;
}

int FeverManager::GetMeasureType(const HKeyValueDataNode* a_previous, float a_fTempC, int a_nMeasurePos) {
    const Bounds& b = BoundsAt(a_nMeasurePos);
    if (a_fTempC < b.low - kTenthSlack) return kLow;
    if (a_fTempC < b.fever - kTenthSlack) {
        if (!a_previous || AppDataFunc::ReadingTemp(*a_previous, 0) < b.fever - kTenthSlack) return kNoFever;
    }
    if (a_fTempC < b.high - kTenthSlack) return kFever;
    return kHigh;
}

void FeverManager::SetFeverAlarm(int a_nCode, const DateTime& a_dtCheckTime) {
    AppDataCache& cache = m_appData.DataCache;
    const int64_t babyID = cache.SelBabyID();
    // A high reading cancels just as a normal one does: from 40.0 at position 0, no re-measure
    // reminder stays pending.
    if (a_nCode == kNoFever || a_nCode == kHigh) {
        engine::Log::Info("FeverManager: re-measure reminder cancelled");
        AlarmManager::CancelFeverAlarm(babyID);
        return;
    }
    DateTime at;
    if (a_nCode == kFever)
        at = a_dtCheckTime.AddHours(1);
    else if (a_nCode == kLow)
        at = a_dtCheckTime.AddMinutes(30);
    else
        return;
    // A reading entered late can have its check time behind it: kFever at 10:30 means 11:30, which
    // has passed at 12:00. The return comes before the cancel, so a reminder set earlier remains.
    if (at <= HTime::Now()) {
        engine::Log::Info("FeverManager: re-measure time passed");
        return;
    }
    engine::Log::Info("FeverManager: re-measure reminder at " + DateText(at));
    const HKeyValueDataNode::Ptr child = cache.SelBabyData();
    AlarmManager::CancelFeverAlarm(babyID);
    AlarmManager::SetFeverAlarm(at, babyID, child ? DiagnosisQuery::Member(*child, "name") : "",
                                a_dtCheckTime);
}

// The id is taken by value because the caller passes a temporary, which is gone before the task is
// awaited.
engine::Task<void> FeverManager::CheckErrorAsync(float a_fTempC, std::string a_strReadingID) {
    // The bound is compared with the stored (percent-encoded) date text, and bound rather than spliced.
    auto readLastHour = RowsAsync(
        m_appData, kTypeReading,
        DBFever::Where("date>=?", {DBFever::StoredText(DateText(HTime::Now().AddHours(-1)))}), kNewestFirst);
    HKeyValueData lastHour = co_await readLastHour;
    // The newest reading of the hour but this one.
    HKeyValueDataNode::Ptr before;
    for (int i = 0; i < lastHour.Count() && !before; ++i) {
        const HKeyValueDataNode::Ptr row = lastHour[i];
        // Position is not compared, so a reading at one position is measured against the newest
        // other one at either.
        if (row && DiagnosisQuery::Member(*row, "_id") != a_strReadingID) before = row;
    }
    FreeOnWorker(std::move(lastHour));
    // Only a rise warns, as a fall gives a negative difference. The slack lets 37.0 to 39.0 count
    // even if the subtraction comes out a hair under 2.
    if (before && a_fTempC - AppDataFunc::ReadingTemp(*before, 0) >= 2.0f - kTenthSlack) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(ViewInputTempText::WithTemperatures(Language::GetString("spark_msg"),
                                                                    m_appData.option.UnitTemp(), 0, 2.0f),
                                {}, "", Language::GetString("BTN_OK"));
    }
}

void FeverManager::RequestAssessment(const Input& a_input) {
    if (!a_input.showGuide) {
        if (a_input.cb) a_input.cb(true, nullptr);
        return;
    }
    // The callback is copied into the function, since the run and its Input may end before the
    // answer arrives. The result screen is scheduled with a delay while the caller's callback runs
    // straight away, which gives the caller time to leave its own screen.
    DiagnosisManager::current().SendDiagnosis(
        a_input.pos, HTime::Now(),
        [cb = a_input.cb](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
            if (a_bOk && a_result) {
                HProcManager::RunOnMainThread(
                    [a_result] {
                        // Navigation is looked up when the delay is over, not when it starts, so a
                        // navigation that has gone by then is simply skipped.
                        if (Navigation* nav = Navigation::current())
                            nav->PushView("ViewResult", HParams::Create().Set("DataItem", a_result));
                    },
                    1.0, 0, "none");
            }
            if (cb) cb(a_bOk, std::move(a_result));
        },
        a_input.groupID);
}

}  // namespace vesko
