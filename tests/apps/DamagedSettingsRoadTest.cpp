// The settings store in `vesko`: a damaged store is kept aside and made anew, the parent told and the diary
// kept; a full disk at start is told and the start waits instead of asking for a sign-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "tests/apps/DamagedStoreWorld.h"
#include "tests/support/ScopedFileSizeLimit.h"

using namespace vesko;
using vesko::test::DamagedStoreRoadTest;
using vesko::test::kChild;
using vesko::test::kReadings;
using vesko::test::TopPopupText;
namespace fs = std::filesystem;

namespace {

// --- The settings store -----------------------------------------------------------------------------------

struct SettingsDamage {
    const char* name;
    std::function<void(const fs::path&)> apply;
};

class DamagedSettingsRoadTest : public DamagedStoreRoadTest,
                                public ::testing::WithParamInterface<SettingsDamage> {};

TEST_P(DamagedSettingsRoadTest, IsKeptAsideAndRenewedTheParentToldAndTheDiaryKept) {
    const fs::path diary = SeedDiary();
    const std::vector<char> diaryBytes = test::Bytes(diary);
    const fs::path store = world.dataFolder() / "settings.db";
    GetParam().apply(store);
    const bool folder = fs::is_directory(store);
    const std::vector<char> damaged = folder ? std::vector<char>() : test::Bytes(store);

    ASSERT_TRUE(world.Restart());
    const std::string reset = Language::GetString("settings_reset");
    ASSERT_TRUE(world.StepUntil([&] { return TopPopupText({reset}) == reset; })) << "the parent is told";
    EXPECT_TRUE(DataManager::IsStoreOpen());
    const std::vector<fs::path> aside = SetAside(store);
    ASSERT_EQ(aside.size(), 1u);
    if (!folder) {
        EXPECT_EQ(test::Bytes(aside[0]), damaged) << "the damaged store is kept as it was";
    }
    EXPECT_EQ(test::Bytes(diary), diaryBytes) << "the diary is left alone";
    DataManager::SetString("RENEWED", "yes");
    EXPECT_EQ(DataManager::GetString("RENEWED"), "yes");
    AnswerOK();
    // The new store holds no sign-in: the parent signs in again.
    EXPECT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewLogin"; }));

    ASSERT_TRUE(world.Restart());
    world.StepFrames(30);
    EXPECT_EQ(TopPopupText({reset}), "") << "told once";
    EXPECT_EQ(SetAside(store).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSettingsRoadTest,
    ::testing::Values(SettingsDamage{"a text file",
                                     [](const fs::path& a_file) {
                                         std::ofstream(a_file, std::ios::trunc) << "no settings\n";
                                     }},
                      SettingsDamage{"a folder",
                                     [](const fs::path& a_file) {
                                         fs::remove(a_file);
                                         fs::create_directories(a_file / "inside");
                                     }},
                      SettingsDamage{"pages zeroed after the first",
                                     [](const fs::path& a_file) {
                                         const auto size = fs::file_size(a_file);
                                         ASSERT_GT(size, 4096u);
                                         std::fstream io(a_file,
                                                         std::ios::binary | std::ios::in | std::ios::out);
                                         io.seekp(4096);
                                         const std::string zeros(size - 4096, '\0');
                                         io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
                                     }}),
    [](const ::testing::TestParamInfo<SettingsDamage>& a_info) { return test::CaseName(a_info.param.name); });

// The renewed store reads as a first run, so the first-run permission popup comes too: after the notice,
// never over it.
TEST_F(DamagedStoreRoadTest, TheRenewedStoresNoticeIsSeenBeforeTheFirstRunPermissionPopup) {
    SeedDiary();
    std::ofstream(world.dataFolder() / "settings.db", std::ios::trunc) << "no settings\n";
    ASSERT_TRUE(world.Restart());
    const std::string reset = Language::GetString("settings_reset");
    ASSERT_TRUE(world.StepUntil([&] { return TopPopupText({reset}) == reset; })) << "the parent is told";
    ASSERT_FALSE(DataManager::GetBool("PERMISSION_POPUP", false)) << "the new store asks again";
    // The controller pushes the permission popup in the step that takes the launch reply in.
    ASSERT_TRUE(world.StepUntil([] { return AppManager::AppLaunchApiCalled; }));
    EXPECT_EQ(TopPopupText({reset}), reset) << "still on top: " << world.TopPopup();

    // The OK button of the popup on top, tapped as the parent taps it.
    auto tapOK = [&] {
        HPopup* top = Navigation::current()->GetCurPopup();
        engine::Object* ok = nullptr;
        for (engine::Button* b :
             top ? top->object().GetComponentsInChildren<engine::Button>() : std::vector<engine::Button*>{})
            if (b->object().name() == "BtnOK") ok = &b->object();
        return ok && world.ui().Tap(*ok);
    };
    ASSERT_TRUE(tapOK()) << "the notice's OK";
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupPermission"; }))
        << "then the permission popup: " << world.TopPopup();
    // Taps wait for the popup change to settle, as the parent's would.
    ASSERT_TRUE(world.StepUntil([] { return !Navigation::current()->IsViewChangeFrameLocked(); }));
    ASSERT_TRUE(tapOK()) << "the permission popup's OK";
    EXPECT_TRUE(world.StepUntil([] { return DataManager::GetBool("PERMISSION_POPUP", false); }))
        << "answered once, it is not asked again";
}

TEST_F(DamagedStoreRoadTest, AFullDiskAtStartIsToldAndTheStartWaitsInsteadOfAskingForASignIn) {
    const fs::path diary = SeedDiary();
    const std::string full = Language::GetString("settings_storage_full");
    {
        // The store's -shm and -wal files cannot be made.
        test::ScopedFileSizeLimit limit(1);
        ASSERT_TRUE(world.Restart());
        ASSERT_TRUE(world.StepUntil([&] { return TopPopupText({full}) == full; })) << "the parent is told";
        world.StepFrames(60);
        EXPECT_NE(world.TopView(), "ViewLogin");
        EXPECT_EQ(world.TopPopup(), "PopupAlert") << "no permission popup over it";
        EXPECT_FALSE(DataManager::IsStoreOpen());
    }
    EXPECT_TRUE(SetAside(world.dataFolder() / "settings.db").empty()) << "a full disk damages nothing";
    // Space freed: the parent's OK opens the store and the start goes on to the diary.
    AnswerOK();
    ASSERT_TRUE(OnMain());
    EXPECT_EQ(AppData::current().dbFever->GetDBPath(), diary.string());
    EXPECT_EQ(AppData::current().dbFever->GetFeverDataItems(kChild).Count(), kReadings);
}

}  // namespace
