#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Task.h"

namespace vesko {

// The clinic edition's database: one SQLite file per clinic in the data folder, named by the MD5 of the
// clinic id, copied from the packaged template "dataFeverHospital.bytes" when missing. It holds the share
// rows (md_hospital_share), the key/value table and the list table with the statistics queue.
class DBFeverH : public HDBObject {
public:
    static constexpr const char* TEMPLATE_NAME = "dataFeverHospital.bytes";

    DBFeverH() = default;

    // Opens the clinic's file (a copy of the template when missing) and reads its "DB_VER". A damaged file
    // (failing its integrity check, or its key/value table unreadable) is kept aside and a new one made.
    void Init(const std::string& a_strHospitalID) override;
    void Init(const std::string& a_strHospitalID, SqliteFolders a_folders);
    // The clinic's file name without ".bytes": the MD5 of the id; for an empty id the MD5 of "_" and the
    // current time as "yyyyMMddHHmmss".
    static std::string GetDBFileName(const std::string& a_strHospitalID);
    using HDBObject::GetDBPath;
    // The full path of that clinic's file; "" while no database is open.
    std::string GetDBPath(const std::string& a_strHospitalID) const override;

    int32_t DBVersion() const { return m_nDBVersion; }
    // Whether the last Init set a damaged file aside and made a new one; answered once.
    bool TakeRenewed() { return std::exchange(m_bRenewed, false); }

    static constexpr const char* SHARE_TABLE = "md_hospital_share";
    // The share rows keyed by _id, every column of each (NULL as ""). A non-empty condition follows "where"
    // with its "?" placeholders bound to a_values in order; the order clause (order by, limit) follows as
    // given and must never hold outside input. Texts are stored escaped, so a text value to compare with is
    // given as StoredText. Empty when the select fails.
    HKeyValueData GetHospitalShareItems(const std::string& a_strCondition, const SqlParams& a_values,
                                        const std::string& a_strOrder);
    // The same select on a worker.
    engine::Task<HKeyValueData> GetHospitalShareItemsAsync(std::string a_strCondition, SqlParams a_values,
                                                           std::string a_strOrder);
    // A text as the table stores it (escaped), for a bound comparison.
    static DataValue StoredText(std::string_view a_strValue);

private:
    // A second object on the same connection, for work on a worker.
    explicit DBFeverH(std::shared_ptr<SqliteDatabase> a_db) : HDBObject(std::move(a_db)) {}

    int32_t m_nDBVersion = 0;
    bool m_bRenewed = false;
};

}  // namespace vesko
