/*
 * Turns a clinic id into a hashed database file name and opens that file through HDBObject, so
 * opening and path lookup share one naming rule.
 */
#include "app/core/DBFeverH.h"

#include <cstdio>

#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"

namespace vesko {

void DBFeverH::Init(const std::string& a_strHospitalID) {
    Init(a_strHospitalID, SqliteFolders::FromEngine());
}

void DBFeverH::Init(const std::string& a_strHospitalID, SqliteFolders a_folders) {
    HDBObject::Init(GetDBFileName(a_strHospitalID) + ".bytes", TEMPLATE_NAME, std::move(a_folders));
    // Comes after the base Init, because the value is read from the file just opened.
    m_nDBVersion = GetInt("DB_VER", 0);
}

std::string DBFeverH::GetDBFileName(const std::string& a_strHospitalID) {
    if (!a_strHospitalID.empty()) return HUtil::MD5(a_strHospitalID);
    const DateTime now = HTime::Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", now.Year(), now.Month(), now.Day(),
                  now.Hour(), now.Minute(), now.Second());
    // An empty id at 2024-03-05 07:08:09 hashes "_20240305070809", so a call one second later
    // names another file.
    return HUtil::MD5(std::string("_") + stamp);
}

std::string DBFeverH::GetDBPath(const std::string& a_strHospitalID) const {
    return HDBObject::GetDBPath(GetDBFileName(a_strHospitalID) + ".bytes");
}

}  // namespace vesko
