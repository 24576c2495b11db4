#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/model/AppDataCache.h"
#include "app/core/model/AppDataFunc.h"
#include "app/core/model/AppValue.h"
#include "app/core/model/OptionData.h"
#include "app/core/model/ServerCache.h"
#include "app/core/model/UserData.h"
#include "framework/core/data/HKeyValueDataDic.h"
#include "platform/engine/Task.h"

namespace vesko {

class DBFever;

// The in-memory model of the parents' edition, one for the whole process: the named data sets, the options,
// the server's app values, the server lists, the signed-in user's diary and the user. Built on the first use
// of current(), members in this order, and never replaced; the diary is replaced by an unopened one at
// sign-out. Main thread only.
class AppData {
public:
    using OptionData = vesko::OptionData;
    using AppValue = vesko::AppValue;
    using ServerCache = vesko::ServerCache;
    using UserData = vesko::UserData;

    static AppData& current();
    // The model when it is built, else none; for hooks that must not build it.
    static AppData* existing();

    // Where new diary rows take the device's position from: the controller installs its fix (the model lies
    // below the controller, so it cannot ask it). Without a source the position is 0, 0.
    struct LocationFix {
        double latitude = 0;
        double longitude = 0;
    };
    static void SetLocationSource(std::function<LocationFix()> a_source);

    HKeyValueDataDic Data;  // reading a set that is not loaded gives an empty tree
    OptionData option;
    AppValue appValue;
    ServerCache serverCache;
    std::shared_ptr<DBFever> dbFever;  // unopened until a login opens it; held by whoever works on it
    UserData user;
    AppDataCache DataCache;  // replaced by a new one at sign-out
    AppDataFunc DataFunc;    // the health formulas; holds nothing

    // Loads the data sets of the configuration's "LOAD_JSON_DATA" once per process; a second call completes
    // at once, even while the first is still loading.
    engine::Task<void> InitJsonData();
    bool InitJsonDataEnd() const { return m_bInitJsonDataEnd; }
    // Loads one data set from one source ("Res:" path, "AppValue:" key or http(s) address, "[cc]" standing
    // for the language prefix) and stores it under the name. None when the source is missing, empty or not
    // JSON; the set is then left as it was.
    engine::Task<std::optional<HKeyValueData>> LoadJsonData(std::string a_strName, std::string a_strUrl);

    AppData(const AppData&) = delete;
    AppData& operator=(const AppData&) = delete;

    // Forgets the model; the next current() builds a new one (tests start each case anew).
    static void ResetForTests();

private:
    AppData();

    bool m_bInitJsonData = false;
    bool m_bInitJsonDataEnd = false;
};

}  // namespace vesko
