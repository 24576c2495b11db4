// The full sync, its due rule and busy flags, and the steps without rows of their own: favourites, the
// assessment request and the ad events.
#include "app/core/sync/DataSyncManager.h"

#include <climits>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/sync/DataSyncRows.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/NoAnswer.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/UriEscape.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Every sign-in downloads the user's children before it stores the credentials.
[[maybe_unused]] const bool kSignInStepInstalled = [] {
    // The lambda asks for current() each time it runs, so registering the step during static
    // initialisation builds no manager, and a manager replaced after ResetForTests is picked up.
    // The download's true or false is dropped here, so a refused reply does not show in the
    // sign-in step.
    ApiManager::SetSignInStep(
        []() -> engine::Task<void> { co_await DataSyncManager::current().GetBabyDataAsync(); });
    return true;
}();

constexpr int kAdEventsPerCall = 21;
constexpr float kToastSeconds = 3;
const char* const kAdQueue = "AdDataQueue";

// A function-local static is built at first use, so it does not depend on the order in which other
// files' globals are initialised. An empty pointer means no manager exists yet.
std::unique_ptr<DataSyncManager>& instance() {
    static std::unique_ptr<DataSyncManager> s;
    return s;
}

// The view stack's loading popup, without a close button, and its toast.
class NavigationSyncView final : public DataSyncView {
public:
    void ShowLoading() override {
        if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", -1);
    }
    // The text reaches a popup that is already open; without one the message is dropped, so
    // ShowLoading has to come first.
    void SetLoadingMessage(const std::string& a_strMessage) override {
        if (PopupLoading* loading = PopupLoading::current()) loading->SetMessage(a_strMessage);
    }
    void HideLoading() override {
        if (Navigation* nav = Navigation::current()) nav->HidePopupLoading();
    }
    void ShowToast(const std::string& a_strMessage, float a_fSeconds) override {
        if (Navigation* nav = Navigation::current())
            nav->ShowToast(a_strMessage, a_fSeconds, UIToast::TOAST_POS::POS_BOTTOM);
    }
};

// Invoking an empty std::function throws, and several callers pass {} for the callback.
void Call(const DataSyncManager::BoolCallback& a_cb, bool a_bOk) {
    if (a_cb) a_cb(a_bOk);
}

}  // namespace

// The model is held by reference, so it has to outlive the manager.
DataSyncManager::DataSyncManager() : m_appData(AppData::current()) {}

DataSyncManager& DataSyncManager::current() {
    auto& s = instance();
    // The constructor is private, which std::make_unique cannot reach, hence the plain new. There
    // is no lock, because every caller is on the main thread.
    if (!s) s.reset(new DataSyncManager());
    return *s;
}

void DataSyncManager::ResetForTests() { instance().reset(); }

void DataSyncManager::SetView(std::shared_ptr<DataSyncView> a_view) { m_view = std::move(a_view); }

std::shared_ptr<DataSyncView> DataSyncView::ViewStack() { return std::make_shared<NavigationSyncView>(); }

DataSyncView& DataSyncManager::View() {
    if (!m_view) m_view = DataSyncView::ViewStack();
    return *m_view;
}

// The comparison is strict: with SyncMinutes at 10 and a last check at 12:00:00, a sync at
// 12:10:00 is not yet due and one a second later is.
bool DataSyncManager::IsDue(const DateTime& a_dtLastCheck) const {
    return HTime::Now() > a_dtLastCheck.AddMinutes(m_appData.appValue.SyncMinutes);
}

bool DataSyncManager::HasUser() const { return m_appData.user.UserNo > 0; }

// The flag is tested again after each frame, so of two waiting calls the first to resume takes it
// and the other goes on waiting. No suspension lies between the last test and the assignment,
// which on one thread is enough to keep the steps apart.
engine::Task<void> DataSyncManager::TakeFlag(bool& a_bFlag) {
    while (a_bFlag) co_await engine::NextFrame{};
    a_bFlag = true;
}

// Children go up before the records because TrySyncFeverDataAsync selects rows with a baby_id
// above 0, which leaves out records of a child still under a local id. A step that fails does not
// stop the ones after it.
engine::Task<bool> DataSyncManager::TrySyncAllDataAsync(bool a_bForce) {
    // One failed call must not keep a signed-in phone off for good: after a back-off the sync tries again.
    if (!HApiManager::TryOnlineForSync()) co_return false;
    if (a_bForce || m_appData.appValue.SyncMinutes <= 0) {
        m_dtLastCheckBabyData = DateTime::MinValue();
        m_dtLastCheckFeverData = DateTime::MinValue();
        m_dtLastCheckAdData = DateTime::MinValue();
    }
    // Each awaitable is built before its co_await: g++ 12 may destroy a co_await expression's temporaries
    // twice.
    if (IsDue(m_dtLastCheckBabyData)) {
        auto download = GetBabyDataAsync();
        // The time moves on only after an accepted download, so a refused one is due again at the
        // next sync instead of after SyncMinutes.
        if (co_await download) m_dtLastCheckBabyData = HTime::Now();
    }
    auto children = TrySyncBabyDataAsync({});
    co_await children;
    // A false is passed over without a toast, since it also arrives when no request was queued.
    auto diagnosis = TrySyncDiagnosisDataAsync([this](bool a_bOk, HKeyValueDataNode::Ptr) {
        if (a_bOk) View().ShowToast(Language::GetString("DIAGNOSIS_UPDATED"), kToastSeconds);
    });
    co_await diagnosis;
    if (IsDue(m_dtLastCheckFeverData)) {
        auto download = GetFeverDataAsync();
        if (co_await download) m_dtLastCheckFeverData = HTime::Now();
    }
    auto favorites = TrySyncUserDataExtraAsync({});
    co_await favorites;
    auto records = TrySyncFeverDataAsync({});
    co_await records;
    if (IsDue(m_dtLastCheckAdData)) {
        auto ads = TrySyncAdDataAsync({});
        co_await ads;
        // Unlike the downloads, this is stamped whatever the outcome: events that could not be
        // sent stay queued until the ad step is next due.
        m_dtLastCheckAdData = HTime::Now();
    }
    auto statistics =
        m_statisticsUpload ? m_statisticsUpload() : ApiManager::current().SyncStatisticsDataAsync();
    co_await statistics;
    co_return true;
}

engine::Task<void> DataSyncManager::TrySyncUserDataExtraAsync(BoolCallback a_cb) {
    if (!HUtil::IsConnectedInternet() || !HasUser()) {
        Call(a_cb, false);
        co_return;
    }
    auto take = TakeFlag(m_bSyncingUserDataExtra);
    co_await take;
    // Declared after the flag is taken, so that a call ending earlier cannot clear a flag another
    // call holds. The callbacks below run before it is released; one that starts this step again
    // waits until this call has ended.
    FlagRelease release{m_bSyncingUserDataExtra};
    // The copied pointer keeps this database object alive across the suspensions below.
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    auto readFavorite = db->GetStringAsync("HOSPITAL_FAVORITE", "");
    const std::string favorite = co_await readFavorite;
    auto readDate = db->GetStringAsync("HOSPITAL_FAVORITE_DATE", "");
    const std::string localText = co_await readDate;
    // A missing or unreadable local date becomes the minimum, which is later than no server date,
    // so nothing is sent.
    const DateTime local = HString::TryParseDateTime(localText).value_or(DateTime::MinValue());
    const HKeyValueDataNode* extra = m_appData.user.FindChild("extra");
    const HKeyValueDataNode* serverNode = extra ? extra->FindChild("hospital_fav_date") : nullptr;
    const DateTime server =
        HString::TryParseDateTime(serverNode ? serverNode->Value() : "").value_or(DateTime::MinValue());
    // The server's date comes from the user data held in the model, without asking the server. A
    // local change at 10:05 against 10:00 is sent; equal dates count as in step.
    if (!(local > server)) {
        Call(a_cb, false);
        co_return;
    }
    HKeyValueData param;
    param.SetChild("hospital_fav", favorite);
    param.SetChild("hospital_fav_date", HString::ToDateTimeToA(local));
    auto call = ApiManager::current().UpdateUserDataExtraAsync(param);
    const std::string reply = co_await call;
    const bool ok = DataSyncRows::Accepted(DataSyncRows::Response(reply));
    // The model takes over the values just sent, as the next call compares against them. After a
    // refusal it keeps the old date, and the favourites are sent again.
    if (ok) {
        HKeyValueDataNode& userExtra = m_appData.user["extra"];
        userExtra.SetChild("hospital_fav", favorite);
        userExtra.SetChild("hospital_fav_date", HString::ToDateTimeToA(local));
    }
    Call(a_cb, ok);
}

engine::Task<void> DataSyncManager::TrySyncDiagnosisDataAsync(ResultCallback a_cb) {
    auto answer = [&a_cb](bool a_bOk, HKeyValueDataNode::Ptr a_result) {
        if (a_cb) a_cb(a_bOk, std::move(a_result));
    };
    AppDataCache& cache = m_appData.DataCache;
    // A child below id 1 exists only on this device. Its request waits until ApplyChildReplyAsync
    // has renumbered the child and moved the selection to the new id.
    if (!HUtil::IsConnectedInternet() || !HasUser() || cache.SelBabyID() < 1) {
        answer(false, nullptr);
        co_return;
    }
    // Another call running now may send the request this call was made for.
    const bool waited = m_bSyncingDiagnosis;
    // Both values must be read before waiting. If the count is 4 here and 5 after the wait, a
    // result was stored meanwhile; read afterwards, it would show no difference.
    const uint64_t deliveredBefore = m_deliveredDiagnosis.nCount;
    auto take = TakeFlag(m_bSyncingDiagnosis);
    co_await take;
    FlagRelease release{m_bSyncingDiagnosis};
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    // Read after the wait, because the selected child may have changed or been renumbered while
    // another call ran.
    const int64_t babyId = cache.SelBabyID();
    const std::string listName = "DiagnosisQueue_" + std::to_string(babyId);
    const std::string since = UriEscape::Escape(HString::ToDateTimeToA(HTime::Now().AddHours(-1)));
    auto readQueue = db->GetListDataAsync("RegDt>='" + since + "'", true, listName);
    const std::optional<HDBObject::ListData> queue = co_await readQueue;
    if (!queue || queue->empty() || !queue->front().Data) {
        // Nothing newer was queued since the call that ran meanwhile read the queue: it sent this call's
        // request, and its result is this call's.
        const DeliveredDiagnosis& delivered = m_deliveredDiagnosis;
        // An empty queue counts, a failed read (no value) does not. The list name must match too,
        // or a call for one child could be answered with another child's result.
        if (queue && queue->empty() && waited && delivered.nCount != deliveredBefore &&
            delivered.strList == listName && delivered.result) {
            // A clone, so that a caller changing its result does not alter the one kept for
            // others.
            answer(true, delivered.result->AllocClone());
            co_return;
        }
        answer(false, nullptr);
        co_return;
    }
    // Kept for the clean-up at the end. With 7, 8 and 9 queued, 9 is sent and all three are
    // removed, while a 10 queued during the call remains.
    const int32_t sentNo = queue->front().DataNo;
    HKeyValueDataNode::Ptr request = queue->front().Data;
    const std::string requestJson = request->ToJsonString();
    auto call = ApiManager::current().GetDiagnosisResultAsync(requestJson);
    const std::string reply = co_await call;
    // Without a result the request stays queued, so that a later sync within the hour sends it again.
    if (IsNoAnswer(reply)) {
        answer(false, nullptr);
        co_return;
    }
    // A result row from the last hour is filled in again; NewMDDataItem starts a row when there is
    // none. The row found is cloned, so a failed save leaves it as it was.
    auto readResults = cache.GetResultListCacheAsync("TMP", "date>='" + since + "'", "order by date ", true);
    HKeyValueData found = co_await readResults;
    HKeyValueDataNode::Ptr result = found.Count() > 0 ? found[0] : nullptr;
    if (result)
        result = result->AllocClone();
    else
        result = db->NewMDDataItem(3);
    const std::string requestBaby = DataSyncRows::Member(*request, "baby_id");
    result->SetChild("baby_id", requestBaby.empty() ? std::to_string(babyId) : requestBaby);
    result->SetChild("data_1", reply);
    result->SetChild("data_2",
                     std::to_string(HString::ToAtoi(DataSyncRows::Member(*request, "fever_pos"), 0)));
    const HKeyValueDataNode* logFlag = m_appData.appValue.FindChild("LOG_FEVER_RESULT");
    if (logFlag && logFlag->Value() == "Y") result->SetChild("memo", requestJson);
    // The result takes the request's date rather than the time the reply came in. An unreadable
    // date leaves the row's own in place.
    if (const auto date = HString::TryParseDateTime(DataSyncRows::Member(*request, "date")))
        result->SetChild("date", HString::ToDateTimeToA(*date));
    const std::string group = DataSyncRows::Member(*request, "group_id");
    if (!group.empty()) result->SetChild("group_id", group);
    // Stored before the queue is cleared: should the app stop between the two, the request is sent
    // again instead of its result being lost.
    auto save = db->UpdateMDDataItemAsync(result);
    if (!co_await save) {
        engine::Log::Error("DataSyncManager: the assessment result was not stored; the request stays queued");
        answer(false, nullptr);
        co_return;
    }
    m_deliveredDiagnosis = {m_deliveredDiagnosis.nCount + 1, listName, result->AllocClone()};
    auto reload = cache.UpdateBabyListCacheAsync();
    co_await reload;
    // The request sent and those before it; one queued since the read stays for the call made for it.
    auto clear = db->DeleteListDataAsync(INT_MIN, sentNo, listName);
    co_await clear;
    answer(true, result);
}

void DataSyncManager::TrySyncDiagnosisData(ResultCallback a_cb) {
    engine::Spawn(TrySyncDiagnosisDataAsync(std::move(a_cb)));
}

// No signed-in user is needed here, unlike in the other upload steps.
engine::Task<void> DataSyncManager::TrySyncAdDataAsync(BoolCallback a_cb) {
    if (!HUtil::IsConnectedInternet()) {
        Call(a_cb, false);
        co_return;
    }
    auto take = TakeFlag(m_bSyncingAdData);
    co_await take;
    FlagRelease release{m_bSyncingAdData};
    std::shared_ptr<DBFever> db = m_appData.dbFever;
    auto readQueue = db->GetListDataAsync("", false, kAdQueue);
    const std::optional<HDBObject::ListData> queue = co_await readQueue;
    HKeyValueData events;
    int highest = INT_MIN;
    // A failed read is treated as an empty queue, and the step then answers false.
    for (const HDBObject::ListDataItem& item : queue.value_or(HDBObject::ListData())) {
        if (events.Count() >= kAdEventsPerCall) break;
        // An entry without data takes up none of the 21 places. It is removed along with the
        // others once an entry with a higher number has been accepted.
        if (!item.Data) continue;
        events.SetChild(std::to_string(item.DataNo), item.Data->AllocClone());
        highest = std::max(highest, item.DataNo);
    }
    if (events.Count() == 0) {
        Call(a_cb, false);
        co_return;
    }
    auto call = ApiManager::current().InsertAdDataListAsync(events);
    const std::string reply = co_await call;
    bool ok = false;
    if (!reply.empty() && DataSyncRows::Accepted(DataSyncRows::Response(reply))) {
        // Deleting a whole range relies on the queue being read oldest first. With events 1 to 30
        // queued, 1 to 21 are sent, highest is 21, and 22 to 30 stay for a later call.
        auto remove = db->DeleteListDataAsync(INT_MIN, highest, kAdQueue);
        // Events that were accepted but could not be deleted answer false and are sent again.
        ok = co_await remove;
    }
    Call(a_cb, ok);
}

void DataSyncManager::TrySyncAdData(BoolCallback a_cb) { engine::Spawn(TrySyncAdDataAsync(std::move(a_cb))); }

}  // namespace vesko
