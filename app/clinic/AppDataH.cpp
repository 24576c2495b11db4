/*
 * Holds the clinic's model behind one lazily filled slot and keeps its signed-in state consistent.
 * A sign-in record is merged into the user data and copied into typed fields; a logout empties
 * those, swaps the database and clears the stored login. The data sets load once, guarded by two
 * flags.
 */
#include "app/clinic/AppDataH.h"

#include <limits>
#include <utility>

#include "app/core/model/JsonDataSets.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HProcManager.h"

namespace vesko {

std::unique_ptr<AppDataH>& AppDataH::Slot() {
    static std::unique_ptr<AppDataH> s;
    return s;
}

AppDataH& AppDataH::current() {
    std::unique_ptr<AppDataH>& s = Slot();
    if (!s) s.reset(new AppDataH());
    return *s;
}

void AppDataH::ResetForTests() { Slot().reset(); }

// ---- options ----

AppDataH::OptionData::OptionData() {
    // Called for their side effect: both getters store 0, so the units are fixed from construction
    // on.
    UnitTemp();
    UnitWeight();
}

int AppDataH::OptionData::UnitTemp() {
    KVData()["UnitTemp"].SetValueInt(0);
    return 0;
}

void AppDataH::OptionData::SetUnitTemp(int a_nValue) {
    KVData()["UnitTemp"].SetValueInt(a_nValue);
    KVData()["UnitTemp"].SetValueInt(0);
}

int AppDataH::OptionData::UnitWeight() {
    KVData()["UnitWeight"].SetValueInt(0);
    return 0;
}

// The value stays stored until the next UnitWeight() call puts 0 back.
void AppDataH::OptionData::SetUnitWeight(int a_nValue) { KVData()["UnitWeight"].SetValueInt(a_nValue); }

std::string AppDataH::OptionData::UnitTempStr() { return ListItem("_list_unit_temp", UnitTemp()); }

// ---- the signed-in clinic ----

void AppDataH::UserData::FromDataString(const std::string& a_strData) {
    SetJsonString(a_strData);
    UpdateParams();
}

void AppDataH::UserData::UpdateParams() {
    const HKeyValueDataNode* hpid = ToKeyValueDataNode()->FindChild("hpid");
    const HKeyValueDataNode* session = ToKeyValueDataNode()->FindChild("SessionKey");
    UserID = hpid ? hpid->Value() : std::string();
    SessionKey = session ? session->Value() : std::string();
    // Also protects the substr(1) below, which throws on an empty text.
    if (UserID.empty()) return;
    // Only a letter followed by digits gives a number.
    constexpr int kUnreadable = std::numeric_limits<int>::min();
    // "H1024" gives 1024, while "HX" gives the marker and so 0.
    const int number = HString::ToAtoi(std::string_view(UserID).substr(1), kUnreadable);
    UserNo = number == kUnreadable ? 0 : number;
}

engine::Task<void> AppDataH::UserData::LogoutAsync() {
    AppDataH& model = AppDataH::current();
    // Everything up to the close runs without suspending, so no other main-thread code sees a
    // half-emptied login.
    UserID.clear();
    SessionKey.clear();
    UserNo = 0;
    Clear();
    // Whoever still works on the old database holds it; its statements end before the close.
    std::shared_ptr<DBFeverH> old = std::exchange(model.dbFever, std::make_shared<DBFeverH>());
    DataManager::SetEncryptedString("LAST_LOGIN_ID", "");
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "");
    DataManager::SetInt("LAST_LOGIN_TYPE", 0);
    DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", "");
    if (old && old->IsInit()) {
        // The task holds its own pointer, so the old database lives until it is closed, while a
        // new sign-in already works on the replacement.
        auto close = HProcManager::RunAsync([old] { old->CloseDB(); });
        co_await close;
    }
}

// ---- data sets ----

engine::Task<void> AppDataH::InitJsonData() {
    if (m_bInitJsonData) co_return;
    // Set before the load is awaited, so a second call made meanwhile does not load again;
    // m_bInitJsonDataEnd tells when the data are there.
    m_bInitJsonData = true;
    auto load = JsonDataSets::LoadAll(
        [this](std::string a_strName, std::string a_strUrl) { return LoadJsonData(a_strName, a_strUrl); });
    co_await load;
    m_bInitJsonDataEnd = true;
}

engine::Task<std::optional<HKeyValueData>> AppDataH::LoadJsonData(std::string a_strName,
                                                                  std::string a_strUrl) {
    return JsonDataSets::Load(Data, appValue, std::move(a_strName), std::move(a_strUrl), true);
}

}  // namespace vesko
