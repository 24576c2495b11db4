/*
 * Opens one clinic's SQLite file and selects share rows from it. Init derives the file name from
 * the clinic id, opens the file through HDBObject, probes it and replaces it when damaged; the
 * version is read last, so that it comes from the file then in use. Selects run on the calling
 * thread or, in the async form, on a worker through a second object over the same connection.
 */
#include "app/clinic/DBFeverH.h"

#include <cstdio>

#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/UriEscape.h"
#include "platform/engine/Log.h"

namespace vesko {

void DBFeverH::Init(const std::string& a_strHospitalID) {
    Init(a_strHospitalID, SqliteFolders::FromEngine());
}

void DBFeverH::Init(const std::string& a_strHospitalID, SqliteFolders a_folders) {
    HDBObject::Init(GetDBFileName(a_strHospitalID) + ".bytes", TEMPLATE_NAME, std::move(a_folders));
    m_bRenewed = false;
    if (!dbItem()->CanExQuery()) return;
    // The file is a cache of the server's shares: a damaged one is kept aside and made anew, and with no
    // download mark left the next download fills it again from the server.
    engine::StoreFailure found = CheckIntact();
    // The integrity check can pass while the key/value table is unreadable, so one row is asked
    // for as well. Busy is kept apart from Damaged, because only Damaged sets the file aside.
    if (found == engine::StoreFailure::None &&
        !SelectQueryRetDataTable("Value", SqlWhere("where Key=? limit 1", {StoredText("DB_VER")}),
                                 "KeyValueData"))
        found = LastFailure() == engine::StoreFailure::Busy ? engine::StoreFailure::Busy
                                                            : engine::StoreFailure::Damaged;
    if (found == engine::StoreFailure::Damaged) {
        engine::Log::Error("DBFeverH: the clinic database " + GetDBPath() + " is damaged");
        const OpenCheck check = SetAsideAndRenew(false);
        m_bRenewed = !check.setAside.empty() && dbItem()->CanExQuery();
    }
    m_nDBVersion = GetInt("DB_VER", 0);
}

std::string DBFeverH::GetDBFileName(const std::string& a_strHospitalID) {
    if (!a_strHospitalID.empty()) return HUtil::MD5(a_strHospitalID);
    const DateTime now = HTime::Now();
    char stamp[32];
    // At 2024-03-05 07:08:09 the hashed text is "_20240305070809". A call in another second gives
    // another name, so the name for an empty id cannot be derived again later.
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.Year(), now.Month(), now.Day(),
                  now.Hour(), now.Minute(), now.Second());
    return HUtil::MD5(std::string("_") + stamp);
}

std::string DBFeverH::GetDBPath(const std::string& a_strHospitalID) const {
    return HDBObject::GetDBPath(GetDBFileName(a_strHospitalID) + ".bytes");
}

DataValue DBFeverH::StoredText(std::string_view a_strValue) { return UriEscape::Escape(a_strValue); }

HKeyValueData DBFeverH::GetHospitalShareItems(const std::string& a_strCondition, const SqlParams& a_values,
                                              const std::string& a_strOrder) {
    std::string clause = a_strCondition.empty() ? std::string() : "where " + a_strCondition;
    // The condition "_id>?" with the order "limit 5" gives "where _id>? limit 5"; without a
    // condition the order stands alone, with no leading space.
    if (!a_strOrder.empty()) clause += (clause.empty() ? "" : " ") + a_strOrder;
    std::optional<HKeyValueData> rows = SelectQuery("*", SqlWhere(clause, a_values), SHARE_TABLE, "_id");
    return rows ? std::move(*rows) : HKeyValueData();
}

engine::Task<HKeyValueData> DBFeverH::GetHospitalShareItemsAsync(std::string a_strCondition,
                                                                 SqlParams a_values, std::string a_strOrder) {
    // The worker's object holds the connection, so a sign-out meanwhile closes nothing under it.
    auto result = std::make_shared<HKeyValueData>();
    // The worker fills the shared result and this side reads it only after the wait, so the two
    // need no lock.
    auto run = HProcManager::RunAsync([result, db = dbItem(), condition = std::move(a_strCondition),
                                       values = std::move(a_values), order = std::move(a_strOrder)] {
        DBFeverH twin(db);
        *result = twin.GetHospitalShareItems(condition, values, order);
    });
    co_await run;
    co_return std::move(*result);
}

}  // namespace vesko
