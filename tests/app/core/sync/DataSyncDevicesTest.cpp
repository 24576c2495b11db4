/*
 * Follows one member's records from a phone that was offline to a second phone. Rows made locally
 * with negative ids are uploaded and take the server's ids; the fixture then drops the local model
 * and sync state and signs in again on an empty folder. The server object is kept across the
 * switch and supplies the rows to the second phone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/sync/DataSyncManager.h"
#include "tests/app/core/sync/DataSyncFixture.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

using Strings = std::vector<std::string>;

class DataSyncDevicesTest : public test::DataSyncFixture {
protected:
    // Another phone of the same member: a new model and sync on an empty data folder, signed in as the
    // login would leave it.
    void SwitchToSecondDevice() {
        // Work still running for the first phone must finish before the state it uses is reset.
        world.engine.DrainWorkers();
        DataSyncManager::ResetForTests();
        AppData::ResetForTests();
        SignIn(kUserNo, kUserID, kSessionKey);
        cache().SetSelBabyID(0);
        AppData::current().dbFever->Init(
            kUserNo, {second.Path(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        sync().SetView(view);
    }
    test::TempDir second;
};

}  // namespace

TEST_F(DataSyncDevicesTest, WhatOnePhoneRecordedOfflineReachesTheOtherWithServerIds) {
    SetOffline(true);
    AddChild(-1, "2026-12-18 09:00:00", true);
    AddRecord(-2, -1, "2026-12-18 09:10:00", true, R"("data_1":"38.4")");
    AddRecord(-3, -1, "2026-12-18 09:20:00", true, R"("data_1":"39.0")");
    cache().SetSelBabyID(-1);
    EXPECT_FALSE(Await(sync().TrySyncAllDataAsync(true)));
    EXPECT_TRUE(server.Calls().empty());

    SetOffline(false);
    EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(true)));
    // Child -1 became 1000 and the records' baby_id followed it, so the links survive the change
    // of ids. The N shows that nothing is left to upload.
    EXPECT_EQ(Column("select _id||'/'||baby_id||is_modified from md_data order by _id"),
              (Strings{"1001/1000N", "1002/1000N"}));
    const auto path = diary().GetDBPath();

    SwitchToSecondDevice();
    ASSERT_NE(diary().GetDBPath(), path);
    EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(true)));
    EXPECT_EQ(Column("select _id||name||is_modified from md_baby"), (Strings{"1000c-1N"}));
    ASSERT_TRUE(cache().SelBabyData()) << "the main screen selects the first child";
    EXPECT_TRUE(Await(sync().TrySyncAllDataAsync(true)));
    EXPECT_EQ(Column("select _id||'/'||baby_id||'/'||data_1||is_modified from md_data order by _id"),
              (Strings{"1001/1000/38.4N", "1002/1000/39.0N"}));
    EXPECT_EQ(diary().GetString("LATEST_DATA_DATE_1000"), "2026-12-18 09:20:00");
}
