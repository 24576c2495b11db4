#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "platform/engine/Task.h"

namespace vesko {

// The signed-in user's cache between the screens and the diary: the children and the selected one, the
// named trees of the screens ("Tmp" among them) and one cache of named query results per record type. The
// trees answered are the cached objects themselves, so a caller that edits one edits the cache. A named
// result keeps the rows of the child selected when it was filled until it is forced or cleared. Main thread.
class AppDataCache : public HKeyValueDataDic {
public:
    AppDataCache();

    // The selected child's id, kept in the settings ("SEL_BABY_ID"); 0 for none.
    int64_t SelBabyID() const;
    void SetSelBabyID(int64_t a_nBabyID);

    // The live children by _id ascending, as last reloaded.
    HKeyValueData& BabyList() { return (*this)["BabyList"]; }
    void SetBabyList(HKeyValueData a_list);
    HKeyValueData& UpdateBabyListCache();
    // The read runs on a worker; its rows are stored only when no read begun after it, and no list set at
    // once, has been stored meanwhile: an older read landing late never replaces newer children.
    engine::Task<HKeyValueData> UpdateBabyListCacheAsync();

    // The selected child; when the selection is not among the children the first child becomes selected.
    // None without children.
    HKeyValueDataNode::Ptr SelBabyData();
    HKeyValueDataNode::Ptr GetBabyData(int64_t a_nBabyID);
    // Years (of 365 days) since the selected child's birthday; 0 without a child.
    double SelBabyAge();
    bool SelBabyIsAdult() { return SelBabyAge() >= 18; }
    // Saves the edited selected child as a local change and reloads the children.
    void ApplySelBabyDataToDB();

    HKeyValueData& Tmp() { return (*this)["Tmp"]; }

    // The named result of the selected child's live rows of one type; queried when the name is new or the
    // call forces it.
    HKeyValueData& GetFeverListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                     const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetReducerListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                       const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetResultListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                      const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetMemoListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                    const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetReportListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                      const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetWhenFeverListCache(const std::string& strCacheName, const std::string& a_strWhere,
                                         const std::string& a_strSortOrder, bool a_bForceUpdate);
    // Rows dated from the moment on, or within the last hours.
    HKeyValueData& GetFeverListCache(const std::string& strCacheName, const DateTime& a_dtFrom,
                                     const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetFeverListCache(const std::string& strCacheName, int a_nHours,
                                     const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetWhenFeverListCache(const std::string& strCacheName, const DateTime& a_dtFrom,
                                         const std::string& a_strSortOrder, bool a_bForceUpdate);
    HKeyValueData& GetWhenFeverListCache(const std::string& strCacheName, int a_nHours,
                                         const std::string& a_strSortOrder, bool a_bForceUpdate);
    // GetResultListCache with the query on a worker; a result stored meanwhile under the name is replaced.
    engine::Task<HKeyValueData> GetResultListCacheAsync(std::string strCacheName, std::string a_strWhere,
                                                        std::string a_strSortOrder, bool a_bForceUpdate);

    // Empties the six query caches; the children, "Tmp" and the screens' trees stay.
    void ClearCache();

    // The favourite hospitals (hospital id to name), merged at the first request or a refresh from the user
    // record and the diary: the diary copy wins only when strictly newer, and a strictly older diary copy is
    // overwritten by the user's. Callers edit the answered tree and then save it.
    HKeyValueData& GetHospitalFavorites(bool a_bRefresh);
    // Stores the loaded favourites in the diary, stamped now, when their text changed.
    void SaveHospitalFavorites();

    // The start-popup queue, kept in the settings. An entry whose end has passed is not added; ids may
    // repeat. An empty button text takes the text of "ok".
    void AddStartPopupMessage(int a_nID, const DateTime& a_dtStart, const DateTime& a_dtEnd,
                              const std::string& a_strMessage, const std::string& a_strOpenViewName,
                              const std::string& a_strParams, const std::string& a_strBtnOK,
                              const std::string& a_strBtnCancel);
    // The first entry due now (ended ones are dropped on the way), removed when popped; none when none.
    HKeyValueDataNode::Ptr GetStartPopupMessage(bool a_bPop);
    // Removes every entry of the id.
    void DeleteStartPopupMessage(int a_nID);
    // Gives every entry of the id the new id, and the child id inside its parameters (a renumbered child).
    void RenumberStartPopupMessages(int a_nFromID, int a_nToID, int64_t a_nBabyID);

    HKeyValueDataDic FeverListCache;
    HKeyValueDataDic ReducerListCache;
    HKeyValueDataDic ResultListCache;
    HKeyValueDataDic MemoListCache;
    HKeyValueDataDic ReportListCache;
    HKeyValueDataDic WhenFeverListCache;

private:
    // Which cache this is: a worker result that arrives after sign-out replaced the cache is answered but
    // not stored, so the next user's cache never holds the previous user's rows.
    uint64_t m_nGeneration;
    // Reloads of the children in the order they began (a list set at once counts as one), and the one
    // whose rows the cache holds.
    uint64_t m_nBabyListReads = 0;
    uint64_t m_nBabyListStored = 0;
    std::optional<HKeyValueData> m_hospitalFavorites;

    // The model's cache when it is still the one of that generation; none once it was replaced or the model
    // is gone. An awaiting read looks its cache up again through this instead of touching itself.
    static AppDataCache* LiveCache(uint64_t a_nGeneration);

    HKeyValueData& ListCache(HKeyValueDataDic& a_cache, int32_t a_nType, const std::string& strCacheName,
                             const std::string& a_strWhere, const std::string& a_strSortOrder,
                             bool a_bForceUpdate);
    HKeyValueData& ListCacheFrom(HKeyValueDataDic& a_cache, int32_t a_nType, const std::string& strCacheName,
                                 const DateTime& a_dtFrom, const std::string& a_strSortOrder,
                                 bool a_bForceUpdate);
};

}  // namespace vesko
