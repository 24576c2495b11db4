/*
 * Removes from the phone what belonged to an account that was deleted. OfSignedInUser has to be
 * called while the user is still signed in, because it records the diary's path and a weak handle
 * to its database. After the sign-out DeleteAsync waits for that database to be released and then
 * calls Delete, which can also be called directly when no wait is needed.
 */
#include "features/account/LeftAccountFiles.h"

#include <filesystem>
#include <system_error>

#include "app/core/diary/DBFever.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/storage/SqliteDatabase.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

// A file that does not exist is no error: remove returns false with an empty error code, so
// nothing is logged.
void Remove(const std::filesystem::path& a_file) {
    std::error_code ec;
    if (!std::filesystem::remove(a_file, ec) && ec)
        engine::Log::Warning("Leave: cannot delete " + a_file.filename().string() + ": " + ec.message());
}

}  // namespace

// Without a signed-in user or an open diary the path stays empty and the handle counts as expired,
// so DeleteAsync does not wait.
LeftAccountFiles LeftAccountFiles::OfSignedInUser() {
    LeftAccountFiles files;
    const AppData& model = AppData::current();
    if (model.user.UserNo != 0 && model.dbFever) {
        files.m_database = model.dbFever->dbItem();
        files.m_strDiaryPath = model.dbFever->GetDBPath();
    }
    return files;
}

engine::Task<void> LeftAccountFiles::DeleteAsync() const {
    // The coroutine works on its own copy, so the object it was called on may go away during the
    // waits.
    const LeftAccountFiles files = *this;
    constexpr double kStep = 0.05;
    for (double waited = 0; !files.m_database.expired() && waited < kReleaseWaitSeconds; waited += kStep)
        co_await engine::Seconds{kStep};
    if (!files.m_database.expired())
        engine::Log::Warning("Leave: the left diary is still in use; deleted all the same");
    files.Delete();
}

void LeftAccountFiles::Delete() const {
    // With an empty path the suffixes alone would become file names, so this step is skipped.
    if (!m_strDiaryPath.empty()) {
        const std::filesystem::path diary(m_strDiaryPath);
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) Remove(diary.string() + suffix);
    }
    // The exports are named by time only: every one of them came from this phone's diaries.
    const std::string probe = HResLoader::GetHomeDirPath("x", ".Export");
    // The name "x" only serves to get a path inside the folder; the parent of that path is what is
    // listed.
    if (!probe.empty()) {
        std::error_code ec;
        // A folder that cannot be opened yields no entries because of the error code, and
        // subfolders are passed over.
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(probe).parent_path(), ec))
            if (entry.is_regular_file(ec)) Remove(entry.path());
    }
    const std::shared_ptr<DeviceHooks> device = DeviceHooks::Get();
    device->SetNativeAppData("user_id", "");
    device->SetNativeAppData("pass", "");
}

}  // namespace vesko
