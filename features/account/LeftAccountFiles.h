#pragma once

#include <memory>
#include <string>

namespace vesko {

class DBFever;

// What a deleted account leaves on the phone: its diary file (named by the sign-in stamp, which the sign-out
// clears, so taken before it), the report exports of the ".Export" folder and the native side's copy of the
// sign-in. Nothing opens them again once the account is gone, and they hold a child's health data. Main
// thread.
class LeftAccountFiles {
public:
    // The signed-in user's open diary; nothing to delete without one.
    static LeftAccountFiles OfSignedInUser();

    // Once the sign-out has put another diary in place: closes the left diary (a write still on its way then
    // fails instead of landing in a deleted file), deletes the file with its journal, every export and the
    // native "user_id" and "pass". Failures are logged; nothing else is touched.
    void Delete() const;

    const std::string& diaryPath() const { return m_strDiaryPath; }

private:
    std::string m_strDiaryPath;
    std::shared_ptr<DBFever> m_diary;
};

}  // namespace vesko
