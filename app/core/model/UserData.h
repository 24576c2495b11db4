#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// The signed-in user (AppData::UserData): the user object of a login reply, plus typed copies of the fields
// the application reads. UserNo 0 means nobody is signed in. Main thread only.
class UserData : public HKeyValueData {
public:
    int UserNo = 0;
    std::string UserID;
    std::string Email;
    int Type = 0;  // 0 regular member, 1 guest
    std::string SessionKey;

    // The user number a server reply gives: a positive integer of the user number's range, written in digits
    // only; none for anything else ("abc", "0", "-1", 2^40), which names no member the diary files and
    // session fields may be keyed by.
    static std::optional<int32_t> ServerUserNo(std::string_view a_strText);
    // The same for the "_id" of a user object; none for a missing member or a node that is no object.
    static std::optional<int32_t> ServerUserNoOf(const HKeyValueDataNode* a_user);

    // Merges a user object given as JSON, turns an "extra" value that is the text null (ServerValue) into
    // "", and refreshes the typed copies.
    void FromDataString(const std::string& a_strData);
    // Copies the typed fields from the tree (the user number by ServerUserNo, or -1 for the local guest);
    // numbers that are missing or unreadable read as 0.
    void UpdateParams();
    // Signs the user out locally: cancels every reminder (then waits 200 ms for the native side), forgets
    // the user's diary stamp unless the open diary still holds unsent rows, forgets the user, puts an
    // unopened diary in place and clears the stored login. Completes on the main thread.
    engine::Task<void> LogoutAsync();

private:
    std::string MemberText(const char* a_szKey) const;
};

}  // namespace vesko
