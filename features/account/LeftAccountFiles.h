#pragma once

#include <memory>
#include <string>

#include "platform/engine/Task.h"

namespace vesko {

class SqliteDatabase;

// What a deleted account leaves on the phone: its diary file (named by the sign-in stamp, which the sign-out
// clears, so taken before it), the report exports of the ".Export" folder and the native side's copy of the
// sign-in. Nothing opens them again once the account is gone, and they hold a child's health data. Main
// thread.
class LeftAccountFiles {
public:
    // How long a statement still on its way to the left diary is waited for.
    static constexpr double kReleaseWaitSeconds = 5.0;

    // The signed-in user's open diary; nothing to delete without one.
    static LeftAccountFiles OfSignedInUser();

    // Once the sign-out has put another diary in place: waits until nothing uses the left diary's database
    // any more (a late statement would otherwise open the path again and leave an empty file behind), at
    // most kReleaseWaitSeconds, then deletes.
    engine::Task<void> DeleteAsync() const;
    // Deletes the file with its journal, every export and the native "user_id" and "pass". Failures are
    // logged; nothing else is touched.
    void Delete() const;

    const std::string& diaryPath() const { return m_strDiaryPath; }

private:
    std::string m_strDiaryPath;
    std::weak_ptr<SqliteDatabase> m_database;
};

}  // namespace vesko
