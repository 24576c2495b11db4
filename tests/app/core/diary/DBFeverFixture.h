#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Task.h"
#include "tests/support/DiaryFixtures.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// A diary on the real template in a dispatcher engine's data folder, with a fixed clock the test moves, a
// record context and device hooks the test sets, and the settings store starting empty.
class DBFeverFixture : public ::testing::Test {
protected:
    DBFeverFixture() {
        DataManager::ResetForTests();
        Config::Init();
        HTime::SetNow([this] { return m_now; });
    }
    ~DBFeverFixture() override {
        de.DrainWorkers();
        HTime::ResetNow();
        DataManager::ResetForTests();
    }

    std::filesystem::path dataFolder() { return de.te().dataFolder(); }
    SqliteFolders folders() { return {dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"}; }
    void OpenFile(const std::string& a_strName = "diary.bytes") { db.OpenDiaryFile(a_strName, folders()); }

    template <class T>
    T Await(engine::Task<T> a_task) {
        return de.Await(std::move(a_task));
    }
    std::vector<std::string> Raw(const std::string& a_strSql) {
        return QueryColumn(db.GetDBPath(), a_strSql);
    }
    void At(const DateTime& a_time) { m_now = a_time; }
    static std::string Text(const DateTime& a_time) { return HString::ToDateTimeToA(a_time); }

    // A record row as JSON, with the given members after its id and child.
    static std::string RecordJson(int64_t a_nId, int64_t a_nBabyID, const std::string& a_strStamp,
                                  const std::string& a_strMembers = "") {
        return "{\"_id\":\"" + std::to_string(a_nId) + "\",\"baby_id\":\"" + std::to_string(a_nBabyID) +
               "\",\"type\":\"1\",\"date\":\"" + a_strStamp + "\",\"last_update_de\":\"" + a_strStamp + "\"" +
               (a_strMembers.empty() ? "" : "," + a_strMembers) + "}";
    }

    DateTime m_now{2026, 12, 18, 10, 15, 0};
    ScopedDiaryRecordContext context;
    ScopedDeviceHooks device;
    DispatcherEngine de;
    DBFever db;
};

}  // namespace vesko::test
