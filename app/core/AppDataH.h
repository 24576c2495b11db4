#pragma once

#include <memory>
#include <string>

#include "app/core/DBFeverH.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"

namespace vesko {

// The clinic cache's named in-memory trees; "Tmp" may carry a typed password to the automatic sign-in.
class AppDataCacheH : public HKeyValueDataDic {
public:
    HKeyValueData& Tmp() { return (*this)["Tmp"]; }
};

// The clinic edition's in-memory model, one for the process: the signed-in clinic, its database, the
// server app values and the cache. Built on the first use of current(). Main thread only.
class AppDataH {
public:
    // The signed-in clinic: the record of the sign-in reply's data.user, with typed copies of its id
    // ("hpid", "" while no clinic is signed in) and session key.
    class UserData : public HKeyValueData {
    public:
        std::string UserID;
        std::string SessionKey;
        int UserNo = 0;  // the id without its first character, as a number; 0 when that is none
        // Merges the record given as JSON, then refreshes the copies.
        void FromDataString(const std::string& a_strData);
        void UpdateParams();
    };

    static AppDataH& current();
    // Forgets the model; the next current() builds a new one.
    static void ResetForTests();

    HKeyValueData appValue;  // "USE_REPORT_STATS" switches the statistics upload
    std::shared_ptr<DBFeverH> dbFever = std::make_shared<DBFeverH>();  // unopened until the sign-in
    UserData user;
    AppDataCacheH DataCache;

    AppDataH(const AppDataH&) = delete;
    AppDataH& operator=(const AppDataH&) = delete;

private:
    AppDataH() = default;
    static std::unique_ptr<AppDataH>& Slot();
};

}  // namespace vesko
