// The local guest's diary in `vesko` is found again when the settings store that named it is gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "tests/apps/DamagedStoreWorld.h"

using namespace vesko;
using vesko::test::DamagedStoreRoadTest;
using vesko::test::kChild;
using vesko::test::kReadings;
using vesko::test::TopPopupText;
namespace fs = std::filesystem;

namespace {

// --- The local guest's diary without its settings row ------------------------------------------------------

TEST_F(DamagedStoreRoadTest, TheLocalGuestsDiaryIsFoundAgainWhenTheSettingsStoreIsGone) {
    const auto seedGuest = [&] {
        world.SeedEncrypted("LAST_LOGIN_ID", ApiManager::kLocalGuestID);
        world.SeedSetting("NON_REGISTED_GUEST_CREATE_TIME", "2026-01-01 00:00:00");
        world.SeedSetting("SKIP_INTRO", 1);
    };
    // The server registers no guest: this one stays on the phone.
    world.server.Override("SignUpGuest_V2", test::ScriptedReply{.status = 500});
    seedGuest();
    const fs::path diary = SeedDiary();
    ASSERT_EQ(Diaries(), std::vector<fs::path>{diary});
    for (const char* file : {"settings.db", "settings.db-wal", "settings.db-shm"})
        fs::remove(world.dataFolder() / file);

    // A new store: the guest starts again on this phone.
    ASSERT_TRUE(world.Restart());
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin"; }));
    seedGuest();
    ASSERT_TRUE(world.Restart());
    ASSERT_TRUE(OnMain());
    EXPECT_EQ(AppData::current().user.UserNo, -1);
    EXPECT_EQ(AppData::current().dbFever->GetDBPath(), diary.string());
    EXPECT_EQ(AppData::current().dbFever->GetFeverDataItems(kChild).Count(), kReadings);
    EXPECT_EQ(Diaries(), std::vector<fs::path>{diary}) << "no second diary beside it";

    // And again on the next start, whatever the folder holds by then.
    ASSERT_TRUE(world.Restart());
    ASSERT_TRUE(OnMain());
    EXPECT_EQ(AppData::current().dbFever->GetDBPath(), diary.string());
}

}  // namespace
