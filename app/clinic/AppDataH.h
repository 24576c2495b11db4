#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/clinic/DBFeverH.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/AppValue.h"
#include "app/core/model/OptionData.h"
#include "app/core/model/ServerCache.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "platform/engine/Task.h"

namespace vesko {

// The clinic cache's named in-memory trees; "Tmp" may carry a typed password to the automatic sign-in.
class AppDataCacheH : public HKeyValueDataDic {
public:
    HKeyValueData& Tmp() { return (*this)["Tmp"]; }
};

// Nothing of its own: the clinic edition keeps no per-run state beside the model.
class AppDataThisH {};

// The clinic edition's in-memory model, one for the process: the data sets, the options, the server app
// values, the signed-in clinic, its database and the cache. Built on the first use of current(), members in
// this order. Main thread only.
class AppDataH {
public:
    // The parents' options, except that a clinic always reads Celsius and kilograms: reading a unit stores 0
    // first, so a written or stored unit is never read back.
    class OptionData : public vesko::OptionData {
    public:
        OptionData();
        int UnitTemp();
        void SetUnitTemp(int a_nValue);
        int UnitWeight();
        void SetUnitWeight(int a_nValue);
        // The Celsius label: the first item of "_list_unit_temp".
        std::string UnitTempStr();
    };
    using AppValue = vesko::AppValue;
    using ServerCache = vesko::ServerCache;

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
        // Forgets the clinic, closes its database (the model gets an unopened one) and empties the stored
        // login, so that the next start opens the login screen; a sign-in afterwards works in the same run.
        engine::Task<void> LogoutAsync();
    };

    static AppDataH& current();
    // Forgets the model; the next current() builds a new one.
    static void ResetForTests();

    HKeyValueDataDic Data;  // the data sets by name; the report viewer reads "COVID19"
    OptionData option;
    AppValue appValue;  // "USE_REPORT_STATS" switches the statistics upload
    std::shared_ptr<DBFeverH> dbFever = std::make_shared<DBFeverH>();  // unopened until the sign-in
    ServerCache serverCache;                                           // nothing is kept in it
    UserData user;
    AppDataCacheH DataCache;
    AppDataFunc DataFunc;
    AppDataThisH DataThis;

    // Loads the configured data sets once per process; a second call completes at once.
    engine::Task<void> InitJsonData();
    bool InitJsonDataEnd() const { return m_bInitJsonDataEnd; }
    // One source of one data set into Data; none when it gives nothing (both outcomes logged).
    engine::Task<std::optional<HKeyValueData>> LoadJsonData(std::string a_strName, std::string a_strUrl);

    AppDataH(const AppDataH&) = delete;
    AppDataH& operator=(const AppDataH&) = delete;

private:
    AppDataH() = default;
    static std::unique_ptr<AppDataH>& Slot();

    bool m_bInitJsonData = false;
    bool m_bInitJsonDataEnd = false;
};

}  // namespace vesko
