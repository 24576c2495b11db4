/*
 * Holds the children and named diary query results in memory, and manages two small stores: the
 * favourite hospitals in the diary and the start-popup queue in the settings. The list getters all
 * go through ListCache or ListCacheFrom, which query the diary for the selected child only when a
 * name is new or the call is forced. The two coroutine reads carry a generation number across
 * their wait and find the cache again through LiveCache before storing. Popup methods load the
 * whole queue from its JSON text, change it and write it back.
 */
#include "app/core/model/AppDataCache.h"

#include <climits>
#include <optional>
#include <utility>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"

namespace vesko {

namespace {

// These numbers go to the diary query as the record type, so each must match the type its rows are
// stored under. None of the caches here uses 6.
constexpr int32_t TYPE_FEVER = 1;
constexpr int32_t TYPE_REDUCER = 2;
constexpr int32_t TYPE_RESULT = 3;
constexpr int32_t TYPE_MEMO = 4;
constexpr int32_t TYPE_REPORT = 5;
constexpr int32_t TYPE_WHEN_FEVER = 7;

// Looked up at each call, so a replaced diary is picked up at once. It dereferences without a
// check, so the model must have its diary before any cache method that uses this is called. The
// coroutines copy the shared pointer instead, to keep the diary alive while they wait.
DBFever& Diary() { return *AppData::current().dbFever; }

const char* const kPopupKey = "START_POPUP_MESSAGE";

// A text that is no date reads as the earliest time.
DateTime DateOrEarliest(const HKeyValueDataNode* a_node) {
    // The callers rely on this fallback: a popup without a readable end counts as ended and is
    // dropped, one without a readable start is due at once, and a user record without a date loses
    // to any later-dated diary copy.
    if (!a_node) return DateTime::MinValue();
    return HString::TryParseDateTime(a_node->Value()).value_or(DateTime::MinValue());
}

// Each call parses a fresh tree, so a change to it lasts only once the caller writes its JSON text
// back under the same key.
HKeyValueData LoadPopupQueue() {
    const std::string text = DataManager::GetString(kPopupKey, "");
    return text.empty() ? HKeyValueData() : HKeyValueData::FromJsonString(text);
}

}  // namespace

// The counter is shared by all instances and increased before use, so the first cache is 1 and no
// later one repeats a number. The increment is not atomic, which is one reason to create caches on
// the main thread only.
AppDataCache::AppDataCache() {
    static uint64_t s_nGenerations = 0;
    m_nGeneration = ++s_nGenerations;
}

// Compares the number and not the address, because a new cache may occupy the very place of the
// old one.
AppDataCache* AppDataCache::LiveCache(uint64_t a_nGeneration) {
    AppData* model = AppData::existing();
    return model && model->DataCache.m_nGeneration == a_nGeneration ? &model->DataCache : nullptr;
}

int64_t AppDataCache::SelBabyID() const { return DataManager::GetInt("SEL_BABY_ID", 0); }

void AppDataCache::SetSelBabyID(int64_t a_nBabyID) {
    // The settings keep an int; ids outside it cannot be selected and read as none.
    const bool fits = a_nBabyID >= INT32_MIN && a_nBabyID <= INT32_MAX;
    // For example 2147483648 is stored as 0 rather than cast to some other child's id.
    DataManager::SetInt("SEL_BABY_ID", fits ? static_cast<int32_t>(a_nBabyID) : 0);
}

// Takes the next read number and marks it as stored in one step. If a worker read holds number 4,
// this list becomes 5, and the worker's rows are later dropped because 4 is not above 5.
void AppDataCache::SetBabyList(HKeyValueData a_list) {
    m_nBabyListStored = ++m_nBabyListReads;
    Set("BabyList", std::move(a_list));
}

HKeyValueData& AppDataCache::UpdateBabyListCache() {
    SetBabyList(Diary().GetBabyItems("is_delete=0"));
    return BabyList();
}

// Everything needed after the wait is copied into locals first, since this object may be destroyed
// meanwhile. The number is taken before the wait, so it reflects the order in which reads began:
// if reads 3 and 4 overlap and 4 lands first, 3 is not stored; if 3 lands first, 4 replaces it.
engine::Task<HKeyValueData> AppDataCache::UpdateBabyListCacheAsync() {
    const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
    const uint64_t generation = m_nGeneration;
    const uint64_t read = ++m_nBabyListReads;
    HKeyValueData list = co_await diary->GetBabyItemsAsync("is_delete=0");
    // The model (and this cache with it) may be gone by now: only the live cache of the same generation is
    // written, found again rather than through this.
    if (AppDataCache* cache = LiveCache(generation); cache && read > cache->m_nBabyListStored) {
        cache->Set("BabyList", list);
        cache->m_nBabyListStored = read;
    }
    // The caller gets the rows it read even when they were not stored.
    co_return list;
}

// Searches the list as last loaded and does not query the diary. A row whose id is missing or
// unreadable matches no id, not even 0.
HKeyValueDataNode::Ptr AppDataCache::GetBabyData(int64_t a_nBabyID) {
    HKeyValueData& list = BabyList();
    for (int i = 0; i < list.Count(); ++i) {
        HKeyValueDataNode::Ptr row = list[i];
        if (!row) continue;
        const HKeyValueDataNode* id = row->FindChild("_id");
        if (id && DBFever::ParseId(id->Value()) == a_nBabyID) return row;
    }
    return nullptr;
}

// This getter can write: when the stored selection matches no child, the first child's id is saved
// to the settings, so later queries through SelBabyID use it too.
HKeyValueDataNode::Ptr AppDataCache::SelBabyData() {
    if (HKeyValueDataNode::Ptr row = GetBabyData(SelBabyID())) return row;
    HKeyValueData& list = BabyList();
    if (list.Count() == 0) return nullptr;
    HKeyValueDataNode::Ptr first = list[0];
    if (!first) return nullptr;
    const HKeyValueDataNode* id = first->FindChild("_id");
    // A first row without a readable id stores 0 but is still returned, so the next call searches
    // again.
    SetSelBabyID(id ? DBFever::ParseId(id->Value()).value_or(0) : 0);
    return first;
}

// Elapsed milliseconds are divided by those of a day, then by 365: 6570 days give exactly 18, the
// limit SelBabyIsAdult tests. Leap days are not taken out, so 18 is reached a few days before the
// calendar birthday. A birthday in the future gives a negative age.
double AppDataCache::SelBabyAge() {
    const HKeyValueDataNode::Ptr child = SelBabyData();
    if (!child) return 0;
    const HKeyValueDataNode* birthday = child->FindChild("birthday");
    // A child without a readable birthday counts as newborn rather than as born in year 0 (an adult).
    const std::optional<DateTime> parsed = HString::TryParseDateTime(birthday ? birthday->Value() : "");
    if (!parsed) return 0;
    const DateTime born = *parsed;
    const double days =
        static_cast<double>(HTime::Now().ToLocalMilliseconds() - born.ToLocalMilliseconds()) / 86400000.0;
    return days / 365.0;
}

// The row comes from the cached list, so edits made on it are what gets saved. Saving must come
// before the reload, which replaces that list and the edits with it.
void AppDataCache::ApplySelBabyDataToDB() {
    if (const HKeyValueDataNode::Ptr child = SelBabyData()) Diary().UpdateBabyDataItem(*child);
    UpdateBabyListCache();
}

// The name alone is the key: calling again with another filter or sort order but the same name
// returns the old rows unless forced. Callers therefore need a distinct name per query, or must
// force the update.
HKeyValueData& AppDataCache::ListCache(HKeyValueDataDic& a_cache, int32_t a_nType,
                                       const std::string& strCacheName, const std::string& a_strWhere,
                                       const std::string& a_strSortOrder, bool a_bForceUpdate) {
    if (a_bForceUpdate || !a_cache.ContainsKey(strCacheName))
        a_cache.Set(strCacheName, Diary().GetMDDataItems(a_nType, SelBabyID(), a_strWhere, a_strSortOrder));
    return a_cache[strCacheName];
}

// Shares its dictionary with the text-filter getter of the same type, so a name used through both
// holds whichever result was filled last.
HKeyValueData& AppDataCache::ListCacheFrom(HKeyValueDataDic& a_cache, int32_t a_nType,
                                           const std::string& strCacheName, const DateTime& a_dtFrom,
                                           const std::string& a_strSortOrder, bool a_bForceUpdate) {
    if (a_bForceUpdate || !a_cache.ContainsKey(strCacheName)) {
        // The bound is compared with the stored (percent-encoded) date text, and bound rather than spliced.
        const DBFever::Where from("date>=?", {DBFever::StoredText(HString::ToDateTimeToA(a_dtFrom))});
        a_cache.Set(strCacheName, Diary().GetMDDataItems(a_nType, SelBabyID(), from, a_strSortOrder));
    }
    return a_cache[strCacheName];
}

// The getters below differ only in the dictionary and type code they pass on; the two must stay
// paired, or one type's rows would be stored among another's.
HKeyValueData& AppDataCache::GetFeverListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                               const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(FeverListCache, TYPE_FEVER, strCacheName, a_strWhere, a_strSortOrder, a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetReducerListCache(const std::string& strCacheName,
                                                 const std::string& a_strWhere,
                                                 const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(ReducerListCache, TYPE_REDUCER, strCacheName, a_strWhere, a_strSortOrder,
                     a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetResultListCache(const std::string& strCacheName,
                                                const std::string& a_strWhere,
                                                const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(ResultListCache, TYPE_RESULT, strCacheName, a_strWhere, a_strSortOrder, a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetMemoListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                              const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(MemoListCache, TYPE_MEMO, strCacheName, a_strWhere, a_strSortOrder, a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetReportListCache(const std::string& strCacheName,
                                                const std::string& a_strWhere,
                                                const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(ReportListCache, TYPE_REPORT, strCacheName, a_strWhere, a_strSortOrder, a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetWhenFeverListCache(const std::string& strCacheName,
                                                   const std::string& a_strWhere,
                                                   const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCache(WhenFeverListCache, TYPE_WHEN_FEVER, strCacheName, a_strWhere, a_strSortOrder,
                     a_bForceUpdate);
}

HKeyValueData& AppDataCache::GetFeverListCache(const std::string& strCacheName, const DateTime& a_dtFrom,
                                               const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCacheFrom(FeverListCache, TYPE_FEVER, strCacheName, a_dtFrom, a_strSortOrder, a_bForceUpdate);
}
// The moment is worked out at each call but used only when a query runs, so a kept result does not
// slide forward. Filled at 10:00 with 24 hours and asked again at 15:00 without force, it still
// starts at 10:00 the day before.
HKeyValueData& AppDataCache::GetFeverListCache(const std::string& strCacheName, int a_nHours,
                                               const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return GetFeverListCache(strCacheName, HTime::Now().AddHours(-a_nHours), a_strSortOrder, a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetWhenFeverListCache(const std::string& strCacheName, const DateTime& a_dtFrom,
                                                   const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return ListCacheFrom(WhenFeverListCache, TYPE_WHEN_FEVER, strCacheName, a_dtFrom, a_strSortOrder,
                         a_bForceUpdate);
}
HKeyValueData& AppDataCache::GetWhenFeverListCache(const std::string& strCacheName, int a_nHours,
                                                   const std::string& a_strSortOrder, bool a_bForceUpdate) {
    return GetWhenFeverListCache(strCacheName, HTime::Now().AddHours(-a_nHours), a_strSortOrder,
                                 a_bForceUpdate);
}

// The texts are taken by value because the coroutine may outlive the caller's arguments. Unlike
// GetResultListCache it answers a copy, so editing the result leaves the cache unchanged.
engine::Task<HKeyValueData> AppDataCache::GetResultListCacheAsync(std::string strCacheName,
                                                                  std::string a_strWhere,
                                                                  std::string a_strSortOrder,
                                                                  bool a_bForceUpdate) {
    if (a_bForceUpdate || !ResultListCache.ContainsKey(strCacheName)) {
        const std::shared_ptr<DBFever> diary = AppData::current().dbFever;
        const uint64_t generation = m_nGeneration;
        // The selected child is read before the wait; after it no member of this object may be
        // touched until LiveCache has confirmed the cache.
        HKeyValueData rows = co_await diary->GetResultDataItemsAsync(SelBabyID(), a_strWhere, a_strSortOrder);
        AppDataCache* cache = LiveCache(generation);
        if (!cache) co_return rows;
        cache->ResultListCache.Set(strCacheName, std::move(rows));
        co_return cache->ResultListCache[strCacheName];
    }
    co_return ResultListCache[strCacheName];
}

// With a user copy dated 10 May and a diary copy of 8 May, the user's text is taken and written to
// the diary; with the dates swapped, the diary's text is taken and nothing is written. When
// neither has a date, both read as earliest and the user's text is taken. A refresh discards edits
// not yet saved.
HKeyValueData& AppDataCache::GetHospitalFavorites(bool a_bRefresh) {
    if (m_hospitalFavorites && !a_bRefresh) return *m_hospitalFavorites;
    // Read without operator[], which would add empty members to the user record.
    const HKeyValueDataNode* extra = AppData::current().user.FindChild("extra");
    const HKeyValueDataNode* userText = extra ? extra->FindChild("hospital_fav") : nullptr;
    const DateTime userTime = DateOrEarliest(extra ? extra->FindChild("hospital_fav_date") : nullptr);
    DBFever& diary = Diary();
    const DateTime diaryTime = diary.GetDateTime("HOSPITAL_FAVORITE_DATE", DateTime::MinValue());
    std::string text;
    if (diaryTime <= userTime) {
        text = userText ? userText->Value() : "";
        if (diaryTime < userTime) {
            diary.SetString("HOSPITAL_FAVORITE", text);
            // Stamped with the user record's time and not the present, so the two copies count as
            // equal at the next load and nothing is written again.
            diary.SetDateTime("HOSPITAL_FAVORITE_DATE", userTime);
        }
    } else {
        text = diary.GetString("HOSPITAL_FAVORITE", "");
    }
    m_hospitalFavorites = text.empty() ? HKeyValueData() : HKeyValueData::FromJsonString(text);
    return *m_hospitalFavorites;
}

void AppDataCache::SaveHospitalFavorites() {
    // Favourites that were never loaded are not saved, so the diary's text is not replaced by an
    // empty one.
    if (!m_hospitalFavorites) return;
    DBFever& diary = Diary();
    const std::string text = m_hospitalFavorites->ToJsonString();
    // Unchanged favourites are not stamped again, so the sync does not send them again.
    if (text == diary.GetString("HOSPITAL_FAVORITE", "")) return;
    diary.SetString("HOSPITAL_FAVORITE", text);
    diary.SetDateTime("HOSPITAL_FAVORITE_DATE", HTime::Now());
}

void AppDataCache::AddStartPopupMessage(int a_nID, const DateTime& a_dtStart, const DateTime& a_dtEnd,
                                        const std::string& a_strMessage, const std::string& a_strOpenViewName,
                                        const std::string& a_strParams, const std::string& a_strBtnOK,
                                        const std::string& a_strBtnCancel) {
    if (a_dtEnd < HTime::Now()) return;
    HKeyValueData queue = LoadPopupQueue();
    // The count may already be in use as a key once entries were removed: with keys "1" and "2"
    // left, the count 2 is taken and the new entry becomes "3". Without the search, operator[]
    // would answer the existing entry and it would be overwritten.
    int number = queue.Count();
    while (queue.ContainsKey(std::to_string(number))) ++number;
    HKeyValueDataNode& entry = queue[std::to_string(number)];
    entry.SetChild("id", std::to_string(a_nID));
    entry.SetChild("start_date", HString::ToDateTimeToA(a_dtStart));
    entry.SetChild("end_date", HString::ToDateTimeToA(a_dtEnd));
    entry.SetChild("message", a_strMessage);
    // Only this button has a default. The text is fixed in the language current when the entry is
    // added.
    entry.SetChild("btn_ok", a_strBtnOK.empty() ? Language::GetString("ok") : a_strBtnOK);
    entry.SetChild("btn_cancel", a_strBtnCancel);
    entry.SetChild("view_name", a_strOpenViewName);
    entry.SetChild("params", a_strParams);
    DataManager::SetString(kPopupKey, queue.ToJsonString());
}

// At 12:00, an entry that ended at 11:00 is dropped, one starting at 13:00 is skipped but kept,
// and one running from 10:00 to 14:00 is answered. The search stops there, so ended entries
// further back stay until a later call reaches them. The queue is written back even when the entry
// is only looked at, to keep the removals.
HKeyValueDataNode::Ptr AppDataCache::GetStartPopupMessage(bool a_bPop) {
    if (DataManager::GetString(kPopupKey, "").empty()) return nullptr;
    HKeyValueData queue = LoadPopupQueue();
    HKeyValueDataNode::Ptr answer;
    for (int i = 0; i < queue.Count();) {
        HKeyValueDataNode::Ptr entry = queue[i];
        if (!entry || DateOrEarliest(entry->FindChild("end_date")) < HTime::Now()) {
            // The next entry moves into this index, so i must not advance.
            queue.RemoveAt(i);
            continue;
        }
        if (DateOrEarliest(entry->FindChild("start_date")) > HTime::Now()) {
            ++i;
            continue;
        }
        answer = entry;
        if (a_bPop) queue.RemoveAt(i);
        break;
    }
    DataManager::SetString(kPopupKey, queue.ToJsonString());
    return answer;
}

// The index advances only when nothing was removed, so adjacent entries of the same id are all
// caught. Entries without a readable id are kept.
void AppDataCache::DeleteStartPopupMessage(int a_nID) {
    if (DataManager::GetString(kPopupKey, "").empty()) return;
    HKeyValueData queue = LoadPopupQueue();
    for (int i = 0; i < queue.Count();) {
        HKeyValueDataNode::Ptr entry = queue[i];
        const HKeyValueDataNode* id = entry ? entry->FindChild("id") : nullptr;
        if (id && DBFever::ParseId(id->Value()) == a_nID)
            queue.RemoveAt(i);
        else
            ++i;
    }
    DataManager::SetString(kPopupKey, queue.ToJsonString());
}

// Entries are matched by their current id, so chained calls can move one twice: 5 to 6 followed by
// 6 to 7 takes the first group to 7 as well. Start with the highest id when shifting several up.
void AppDataCache::RenumberStartPopupMessages(int a_nFromID, int a_nToID, int64_t a_nBabyID) {
    if (DataManager::GetString(kPopupKey, "").empty()) return;
    HKeyValueData queue = LoadPopupQueue();
    bool changed = false;
    for (int i = 0; i < queue.Count(); ++i) {
        HKeyValueDataNode::Ptr entry = queue[i];
        const HKeyValueDataNode* id = entry ? entry->FindChild("id") : nullptr;
        if (!id || DBFever::ParseId(id->Value()) != a_nFromID) continue;
        entry->SetChild("id", std::to_string(a_nToID));
        const HKeyValueDataNode* paramsNode = entry->FindChild("params");
        HKeyValueData params = HKeyValueData::FromJsonString(paramsNode ? paramsNode->Value() : "");
        // Only parameters that already name a child are rewritten; others keep their exact text.
        if (params.ContainsKey("baby_id")) {
            params.SetChild("baby_id", std::to_string(a_nBabyID));
            entry->SetChild("params", params.ToJsonString());
        }
        changed = true;
    }
    if (changed) DataManager::SetString(kPopupKey, queue.ToJsonString());
}

// The result names do not contain the child, so this, or a forced update, is needed after the
// selection changes. The favourites stay loaded too.
void AppDataCache::ClearCache() {
    FeverListCache.Claer();
    ReducerListCache.Claer();
    ResultListCache.Claer();
    MemoListCache.Claer();
    ReportListCache.Claer();
    WhenFeverListCache.Claer();
}

}  // namespace vesko
