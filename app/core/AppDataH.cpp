/*
 * Keeps the one clinic model of the process, built at the first current(), and derives the typed
 * sign-in fields from the user record, which must be refreshed through UpdateParams after the JSON
 * changes.
 */
#include "app/core/AppDataH.h"

#include <limits>

#include "framework/core/data/HString.h"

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

void AppDataH::UserData::FromDataString(const std::string& a_strData) {
    SetJsonString(a_strData);
    UpdateParams();
}

void AppDataH::UserData::UpdateParams() {
    const HKeyValueDataNode* hpid = ToKeyValueDataNode()->FindChild("hpid");
    const HKeyValueDataNode* session = ToKeyValueDataNode()->FindChild("SessionKey");
    UserID = hpid ? hpid->Value() : std::string();
    SessionKey = session ? session->Value() : std::string();
    // Also guards the substr(1) below, which throws on an empty text.
    if (UserID.empty()) return;
    // Only a letter followed by digits gives a number.
    constexpr int kUnreadable = std::numeric_limits<int>::min();
    // "H0042" gives 42; the first character is skipped whatever it is.
    const int number = HString::ToAtoi(std::string_view(UserID).substr(1), kUnreadable);
    UserNo = number == kUnreadable ? 0 : number;
}

}  // namespace vesko
