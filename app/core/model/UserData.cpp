#include "app/core/model/UserData.h"

#include <limits>
#include <memory>

#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/model/ServerValue.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// Whether the diary holds a child or a record the server has not accepted yet. An open diary that cannot
// answer counts as holding some, so that its stamp is never dropped on a guess.
bool HoldsUnsentRows(DBFever& a_db) {
    if (!a_db.IsInit()) return false;
    for (const char* table : {"md_baby", "md_data"}) {
        const auto rows = a_db.SelectQueryRetDataTable("_id", "where is_modified='Y' limit 1", table);
        if (!rows || !rows->Rows.empty()) return true;
    }
    return false;
}

}  // namespace

std::optional<int32_t> UserData::ServerUserNo(std::string_view a_strText) {
    if (a_strText.empty() || a_strText.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (const char c : a_strText) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value <= 0 || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> UserData::ServerUserNoOf(const HKeyValueDataNode* a_user) {
    if (!a_user || a_user->Type() != HKeyValueNodeType::Object) return std::nullopt;
    const HKeyValueDataNode* id = a_user->FindChild("_id");
    if (!id || id->Count() > 0) return std::nullopt;
    return ServerUserNo(id->Value());
}

void UserData::FromDataString(const std::string& a_strData) {
    SetJsonString(a_strData);
    if (HKeyValueDataNode* extra = FindChild("extra")) {
        for (int i = 0; i < extra->Count(); ++i) {
            const HKeyValueDataNode::Ptr member = (*extra)[i];
            if (member && member->IsText() && !member->Value().empty() && !ServerValue(member->Value()))
                member->SetValue("");
        }
    }
    UpdateParams();
}

std::string UserData::MemberText(const char* a_szKey) const {
    const HKeyValueDataNode* member = FindChild(a_szKey);
    return member ? member->Value() : "";
}

void UserData::UpdateParams() {
    // The local guest is user -1; any other number is one a server gave.
    const std::string id = MemberText("_id");
    UserNo = id == "-1" ? -1 : ServerUserNo(id).value_or(0);
    UserID = MemberText("user_id");
    Email = MemberText("email");
    Type = HString::ToAtoi(MemberText("user_type"), 0);
    SessionKey = MemberText("SessionKey");
}

engine::Task<void> UserData::LogoutAsync() {
    if (UserNo != 0) {
        DeviceHooks::Get()->CancelAllBabyAlarms();
        co_await engine::Seconds{0.2f};
    }
    AppData& model = AppData::current();
    const std::string stampKey = "USER_DB_DATE_" + std::to_string(UserNo);
    // The side menu signs out without syncing first; dropping the stamp then would strand the unsent
    // entries in a file that nothing opens again, so the next login of this user opens it once more.
    if (model.dbFever && HoldsUnsentRows(*model.dbFever)) {
        engine::Log::Warning("Logout: the diary of user " + std::to_string(UserNo) +
                             " holds unsent rows; its file is kept for the next login");
    } else {
        DataManager::SetString(stampKey, "");
    }
    UserNo = 0;
    Type = 0;
    UserID.clear();
    SessionKey.clear();
    Clear();
    model.DataCache = AppDataCache();
    model.dbFever = std::make_shared<DBFever>();
    DataManager::SetInt("SEL_BABY_ID", 0);
    DataManager::SetEncryptedString("LAST_LOGIN_ID", "");
    DataManager::SetEncryptedString("LAST_LOGIN_PW", "");
    DataManager::SetEncryptedString("LAST_LOGIN_BOARD_PW", "");
    DataManager::SetInt("LAST_LOGIN_TYPE", 0);
    DataManager::SetEncryptedString("LATEST_RESPONSE_LOGIN", "");
}

}  // namespace vesko
