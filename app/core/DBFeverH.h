#pragma once

#include <cstdint>
#include <string>

#include "framework/core/storage/HDBObject.h"

namespace vesko {

// The clinic edition's database: one SQLite file per clinic in the data folder, named by the MD5 of the
// clinic id, copied from the packaged template "dataFeverHospital.bytes" when missing. It holds the share
// rows (md_hospital_share), the key/value table and the list table with the statistics queue.
class DBFeverH : public HDBObject {
public:
    static constexpr const char* TEMPLATE_NAME = "dataFeverHospital.bytes";

    DBFeverH() = default;

    // Opens the clinic's file (a copy of the template when missing) and reads its "DB_VER".
    void Init(const std::string& a_strHospitalID) override;
    void Init(const std::string& a_strHospitalID, SqliteFolders a_folders);
    // The clinic's file name without ".bytes": the MD5 of the id; for an empty id the MD5 of "_" and the
    // current time as "yyyyMMddHHmmss".
    static std::string GetDBFileName(const std::string& a_strHospitalID);
    using HDBObject::GetDBPath;
    // The full path of that clinic's file; "" while no database is open.
    std::string GetDBPath(const std::string& a_strHospitalID) const override;

    int32_t DBVersion() const { return m_nDBVersion; }

private:
    int32_t m_nDBVersion = 0;
};

}  // namespace vesko
