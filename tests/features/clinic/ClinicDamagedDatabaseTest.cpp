// A damaged clinic database in the clinic edition: it is kept aside and made anew, the clinic is told once,
// and the next download fills it again from the server's shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/clinic/AppDataH.h"
#include "app/clinic/DBFeverH.h"
#include "features/clinic/ViewReportH.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "platform/engine/ui/Text.h"
#include "tests/features/clinic/ClinicViewerWorld.h"
#include "tests/support/AppServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::AppServer;
using vesko::test::ClinicViewerWorld;
using vesko::test::LoopbackServer;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kClinic = "H0001";

// Whether the alert on top shows the text.
bool AlertShows(const std::string& a_strText) {
    // During the first frames there may be no navigation and no popup yet. A popup of another kind
    // also gives false, so the function can be polled from the start on.
    Navigation* nav = Navigation::current();
    HPopup* popup = nav ? nav->GetCurPopup() : nullptr;
    if (!popup || !popup->object().GetComponent<PopupAlert>()) return false;
    bool found = false;
    popup->object().Walk(true, [&](const engine::Object& a_o) {
        const auto* text = a_o.GetComponent<engine::Text>();
        // The whole text has to match. A hit is kept, so the alert's other texts, such as its
        // button's, cannot undo it, and the callback returns false from then on.
        if (text && text->text() == a_strText) found = true;
        return !found;
    });
    return found;
}

// Looks beside the database for names such as "x.bytes.damaged-1". A "x.bytes.damaged-1-journal"
// is passed over, so one damaged database counts as one with or without its journal.
std::vector<fs::path> SetAside(const fs::path& a_file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(a_file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(a_file.filename().string() + ".damaged-") && !name.ends_with("-journal"))
            found.push_back(entry.path());
    }
    return found;
}

}  // namespace

// Three runs share the folders and the server: the first fills the database, the second finds it
// damaged, the third finds the new one.
TEST(ClinicDamagedDatabaseTest, IsKeptAsideMadeAnewFilledAgainFromTheServerAndToldOnce) {
    TempDir data, desktop;
    LoopbackServer loopback;
    AppServer server(loopback);
    server.AddClinic({kClinic, "sunny", "sunny-pw", "cred-sunny"});
    server.ScriptClinicLaunch(true);
    server.ScriptClinicStatistics(true);
    // The numbers differ from share to share, the second having 72, "Child 2", 702 and 08:00:02,
    // so they must show up as three patients.
    for (int i = 1; i <= 3; ++i)
        server.AddHospitalShare(ClinicViewerWorld::Share(i, kClinic, 70 + i, "Child " + std::to_string(i),
                                                         "2025-01-15", 700 + i,
                                                         "2026-12-10 08:00:0" + std::to_string(i)));
    const std::string told = Language::GetString("clinic_db_renewed");
    // Kept outside the blocks, since the path is known only after the first run's sign-in and the
    // later runs need it.
    fs::path file;
    {
        ClinicViewerWorld world(data.Path(), desktop.Path(), server);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.SignIn("sunny", "sunny-pw"));
        ASSERT_EQ(ClinicViewerWorld::Patients().size(), 3u);
        file = AppDataH::current().dbFever->GetDBPath();
    }
    const std::string damaged = "this is no database\n";
    // Written after the first run has ended and before the second begins. The unnamed stream
    // closes at the end of this statement, so the text is in the file by the next start.
    std::ofstream(file, std::ios::trunc) << damaged;

    {
        ClinicViewerWorld world(data.Path(), desktop.Path(), server);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.process.StepUntil([&] { return AlertShows(told); })) << "the clinic is told";
        const std::vector<fs::path> aside = SetAside(file);
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(TempDir::Read(aside[0]), damaged) << "the damaged file is kept as it was";
        // The new database has to take the old one's name, while the damaged content lives on
        // under the other name.
        EXPECT_EQ(AppDataH::current().dbFever->GetDBPath(), file.string());
        EXPECT_EQ(AppDataH::current().dbFever->CheckIntact(), engine::StoreFailure::None);
        Navigation::current()->GetCurPopup()->object().GetComponent<PopupAlert>()->OnBtnOK();
        ASSERT_TRUE(world.process.StepUntil([] { return ViewReportH::current() != nullptr; }));
        ASSERT_TRUE(world.Idle());
        // Asks for the list again. Idle() before and after it keeps the count from being read in
        // the middle of a download.
        ClinicViewerWorld::viewer().RefreshList01();
        ASSERT_TRUE(world.Idle());
        EXPECT_EQ(ClinicViewerWorld::Patients().size(), 3u) << "filled again from the server";
    }
    {
        ClinicViewerWorld world(data.Path(), desktop.Path(), server);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.process.StepUntil([] { return ViewReportH::current() != nullptr; }));
        ASSERT_TRUE(world.Idle());
        // Looked at only once the run is idle, so an alert that came late would be seen too.
        EXPECT_FALSE(AlertShows(told)) << "told once";
        // Still the one file from the second run: the new database was not taken for damaged.
        EXPECT_EQ(SetAside(file).size(), 1u);
        EXPECT_EQ(ClinicViewerWorld::Patients().size(), 3u);
    }
}
