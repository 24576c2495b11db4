#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/sync/DataSyncManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

namespace vesko::test {

// The sync's view as a log: "show", "msg <text>", "hide", "toast <text> <seconds>". A probe, when set, runs
// at every message, so a test sees the diary as it stood when the row was reached.
class RecordingSyncView final : public DataSyncView {
public:
    void ShowLoading() override { log.push_back("show"); }
    void SetLoadingMessage(const std::string& a_strMessage) override {
        log.push_back("msg " + a_strMessage);
        if (probe) probe();
    }
    void HideLoading() override { log.push_back("hide"); }
    void ShowToast(const std::string& a_strMessage, float a_fSeconds) override {
        log.push_back("toast " + a_strMessage + " " + HString::ToFtoa(a_fSeconds));
    }
    std::vector<std::string> log;
    std::function<void()> probe;
};

// The sync of member 77 on the loopback server's diary state, with the member's diary open in the data
// folder, a recording view and a clock the test moves.
class DataSyncFixture : public ApiManagerFixture {
protected:
    DataSyncFixture() {
        HTime::SetNow([this] { return m_now; });
        AppData::current().dbFever->Init(
            kUserNo, {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
        DataSyncManager::ResetForTests();
        view = std::make_shared<RecordingSyncView>();
        sync().SetView(view);
        server.UseDiaryState();
    }
    ~DataSyncFixture() override {
        world.engine.DrainWorkers();
        DataSyncManager::ResetForTests();
    }

    static DataSyncManager& sync() { return DataSyncManager::current(); }
    static DBFever& diary() { return *AppData::current().dbFever; }
    static AppDataCache& cache() { return AppData::current().DataCache; }
    static std::string At(const DateTime& a_time) { return HString::ToDateTimeToA(a_time); }
    // Offline, with the back-off after which a sync tries again still running.
    void SetOffline(bool a_bOffline) {
        world.fake().offline.OFFLINE_MODE = a_bOffline;
        world.fake().offline.RETRY_AT = a_bOffline ? 1e12 : 0;
    }

    // Rows kept as local changes (is_modified "Y") or as server data ("N").
    static void AddChild(int64_t a_nId, const std::string& a_strStamp, bool a_bLocal,
                         const std::string& a_strMembers = "") {
        ASSERT_TRUE(diary().FromBabyDataString("{\"_id\":\"" + std::to_string(a_nId) + "\",\"name\":\"c" +
                                                   std::to_string(a_nId) + "\",\"last_update_de\":\"" +
                                                   a_strStamp + "\"" +
                                                   (a_strMembers.empty() ? "" : "," + a_strMembers) + "}",
                                               !a_bLocal));
    }
    static void AddRecord(int64_t a_nId, int64_t a_nBabyID, const std::string& a_strStamp, bool a_bLocal,
                          const std::string& a_strMembers = "") {
        ASSERT_TRUE(diary().FromMDDataString("{\"_id\":\"" + std::to_string(a_nId) + "\",\"baby_id\":\"" +
                                                 std::to_string(a_nBabyID) + "\",\"type\":\"1\",\"date\":\"" +
                                                 a_strStamp + "\",\"last_update_de\":\"" + a_strStamp + "\"" +
                                                 (a_strMembers.empty() ? "" : "," + a_strMembers) + "}",
                                             !a_bLocal));
    }
    // A column of a raw select on the diary file (texts as stored).
    static std::vector<std::string> Column(const std::string& a_strSql) {
        return QueryColumn(diary().GetDBPath(), a_strSql);
    }
    // A member of one stored row as the diary reads it; "none" when the row is missing.
    static std::string Value(const char* a_szTable, int64_t a_nId, const char* a_szMember) {
        auto rows = diary().SelectQuery("*", "where _id=" + std::to_string(a_nId), a_szTable);
        if (!rows || rows->Count() == 0) return "none";
        return (*(*rows)[0])[a_szMember].Value();
    }
    static std::string RecordValue(int64_t a_nId, const char* a_szMember) {
        return Value("md_data", a_nId, a_szMember);
    }

    // Runs an upload step to its end and answers what its callback said (none: never called).
    std::optional<bool> Run(engine::Task<void> (DataSyncManager::*a_step)(DataSyncManager::BoolCallback)) {
        auto said = std::make_shared<std::optional<bool>>();
        EXPECT_TRUE(Await((sync().*a_step)([said](bool a_bOk) { *said = a_bOk; })));
        return *said;
    }

    DateTime m_now{2026, 12, 18, 9, 30, 0};
    std::shared_ptr<RecordingSyncView> view;
};

}  // namespace vesko::test
