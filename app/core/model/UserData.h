#pragma once

#include <string>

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

    // Merges a user object given as JSON, turns the text "null" inside "extra" values into "", and
    // refreshes the typed copies.
    void FromDataString(const std::string& a_strData);
    // Copies the typed fields from the tree; numbers that are missing or unreadable read as 0.
    void UpdateParams();
    // Signs the user out locally: cancels every reminder (then waits 200 ms for the native side), forgets
    // the user's diary stamp unless the open diary still holds unsent rows, forgets the user, puts an
    // unopened diary in place and clears the stored login. Completes on the main thread.
    engine::Task<void> LogoutAsync();

private:
    std::string MemberText(const char* a_szKey) const;
};

}  // namespace vesko
