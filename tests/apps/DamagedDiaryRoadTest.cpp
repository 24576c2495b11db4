// Damaged diaries in `vesko`: the damaged file is kept aside, the parent is told, and the readings that can
// still be read are in the new diary the program opens.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/text/Language.h"
#include "tests/apps/DamagedStoreWorld.h"

using namespace vesko;
using vesko::test::DamagedStoreRoadTest;
using vesko::test::kChild;
using vesko::test::kReadings;
using vesko::test::TopPopupText;
namespace fs = std::filesystem;

namespace {

// The file's first page that holds the named index, counted from 1; 0 when it cannot be read.
int IndexPage(const fs::path& a_file, const char* a_szIndex, int* a_pPageSize) {
    sqlite3* db = nullptr;
    int page = 0;
    // Opened read-only, so looking up the page neither creates a missing file nor changes the
    // diary about to be damaged.
    if (sqlite3_open_v2(a_file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        // The inner select adds the page size to the index's row, so one step gives both numbers.
        // Without such an index there is no row and page stays 0.
        const std::string sql =
            std::string(
                "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                "WHERE name='") +
            a_szIndex + "'";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            page = sqlite3_column_int(stmt, 0);
            *a_pPageSize = sqlite3_column_int(stmt, 1);
        }
        // Must come before the close: sqlite3_close refuses while a statement is still open. A
        // null statement is a no-op.
        sqlite3_finalize(stmt);
    }
    // Outside the success branch because SQLite usually hands back a handle even when the open
    // fails.
    sqlite3_close(db);
    return page;
}

// One way to damage a stopped program's diary, with what the next start must show for it.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
    // The readings the new diary holds; none: whatever could be read, at most all.
    std::optional<int> readings;
    // The Language key of the expected notice; null lets the test choose it by the number of
    // readings found.
    const char* notice;
};

std::vector<Damage> Damages() {
    return {
        {"cut to half", [](const fs::path& a_file) { fs::resize_file(a_file, fs::file_size(a_file) / 2); },
         std::nullopt, nullptr},
        {"an index page zeroed",
         [](const fs::path& a_file) {
             int pageSize = 0;
             const int page = IndexPage(a_file, "md_data_baby_date", &pageSize);
             // Page 1 holds SQLite's file header, so an index is never rooted there; 0 means the
             // lookup failed.
             ASSERT_GT(page, 1);
             std::fstream io(a_file, std::ios::binary | std::ios::in | std::ios::out);
             // Pages count from 1: page 5 of 4096 bytes starts at 16384. Opening with in and out
             // together keeps the rest of the file, so the table rows survive and all readings are
             // expected back.
             io.seekp(static_cast<std::streamoff>(page - 1) * pageSize);
             const std::string zeros(static_cast<size_t>(pageSize), '\0');
             io.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
         },
         kReadings, "diary_damaged_carried"},
        {"a text file",
         [](const fs::path& a_file) { std::ofstream(a_file, std::ios::trunc) << "not a diary\n"; }, 0,
         "diary_damaged_new"},
        {"a folder",
         [](const fs::path& a_file) {
             // The file has to go first, as a folder cannot be made where a file stands. The inner
             // folder keeps the new one from being empty, so a plain remove fails on it.
             fs::remove(a_file);
             fs::create_directories(a_file / "inside");
         },
         0, "diary_damaged_new"},
    };
}

// The parameter is mixed in here because the shared fixture also serves tests without one.
class DamagedDiaryRoadTest : public DamagedStoreRoadTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedDiaryRoadTest, IsKeptAsideToldAndItsReadableRowsCarriedIntoANewOne) {
    const Damage& damage = GetParam();
    const std::vector<std::string> notices = {Language::GetString("diary_damaged_carried"),
                                              Language::GetString("diary_damaged_new")};
    {
        const fs::path file = SeedDiary();
        damage.apply(file);
        const bool folder = fs::is_directory(file);
        // Read before the restart, which puts a new diary at this same path.
        const std::vector<char> damaged = folder ? std::vector<char>() : test::Bytes(file);

        ASSERT_TRUE(world.Restart());
        std::string told;
        // Waits for either notice and compares afterwards, so a wrong one fails as a mismatch and
        // not as a timeout.
        ASSERT_TRUE(world.StepUntil([&] {
            told = TopPopupText(notices);
            return !told.empty();
        })) << "the parent is told that the diary was damaged";
        if (damage.notice) {
            EXPECT_EQ(told, Language::GetString(damage.notice));
        }

        const std::vector<fs::path> aside = SetAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fs::is_directory(aside[0]), folder);
        if (!folder) {
            EXPECT_EQ(test::Bytes(aside[0]), damaged) << "the damaged file is kept as it was";
        }

        const std::shared_ptr<DBFever> db = AppData::current().dbFever;
        ASSERT_TRUE(db && db->IsInit());
        EXPECT_EQ(db->GetDBPath(), file.string());
        EXPECT_EQ(db->CheckIntact(), engine::StoreFailure::None);
        const int readings = db->GetFeverDataItems(kChild).Count();
        // Asks whether a count was given, not whether it is nonzero: an expected 0 is checked here
        // too.
        if (damage.readings) {
            EXPECT_EQ(readings, *damage.readings);
        } else {
            // Half a file may yield anything from 0 to 20 readings, but the notice must agree: 7
            // means carried, 0 means new.
            EXPECT_LE(readings, kReadings);
            EXPECT_EQ(told,
                      Language::GetString(readings > 0 ? "diary_damaged_carried" : "diary_damaged_new"));
        }
        // The id 5000 lies outside the seeded 2000 to 2019, so this is an added row.
        HKeyValueData reading;
        for (const auto& [key, value] : std::vector<std::pair<const char*, std::string>>{
                 {"_id", "5000"}, {"baby_id", std::to_string(kChild)}, {"type", "1"}, {"data_1", "37.0"}})
            reading.SetChild(key, value);
        EXPECT_TRUE(db->UpdateMDDataItem(*reading.ToKeyValueDataNode())) << "a new reading is saved";

        world.Stop();
        ASSERT_TRUE(world.Restart());
        // The main screen must have settled first, or the missing notice could just mean it was
        // looked for too early.
        ASSERT_TRUE(OnMain());
        EXPECT_EQ(TopPopupText(notices), "") << "told once";
        EXPECT_EQ(SetAside(file).size(), 1u);
    }
}

// CaseName drops everything but letters and digits ("cut to half" becomes "cuttohalf"), so names
// must still differ after that.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedDiaryRoadTest, ::testing::ValuesIn(Damages()),
                         [](const ::testing::TestParamInfo<Damage>& a_info) {
                             return test::CaseName(a_info.param.name);
                         });

}  // namespace
