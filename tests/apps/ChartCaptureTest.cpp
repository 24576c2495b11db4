// The chart screen over a guest's seeded diary in a run of the phone edition, its frame probed at two
// readings; then the program itself opens the chart screen on the same folder and writes its capture. The
// same for the report list of a guest with two reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "features/home/chart/ChartFever.h"
#include "features/home/chart/ViewTimelineChart.h"
#include "features/report/ViewReport.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/phone/chart/Chart.h"
#include "tests/apps/PhoneProgram.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::PhoneProcess;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Probe = test::ColorProbe;
using test::ExpectColor;

// Gives today's date at the given full hour as diary text. Seeded rows use it for both "date" and
// "last_update_de", so they fall on the current day whenever the test runs.
std::string Today(int a_nHour) {
    const DateTime now = HTime::Now();
    return HString::ToDateTimeToA(DateTime(now.Year(), now.Month(), now.Day(), a_nHour));
}

// Channels are written as byte / 255, so 0x1F becomes 31 / 255, about 0.12, in the 0 to 1 range
// that engine::Color uses here.
constexpr engine::Color kEarBlue{0x1F / 255.f, 0x6F / 255.f, 0xB2 / 255.f, 1};
constexpr engine::Color kLine04Red{0xE5 / 255.f, 0x39 / 255.f, 0x35 / 255.f, 1};
constexpr engine::Color kPlotWhite{1, 1, 1, 1};

// What the first run hands to the capture check. Readings stays empty when the chart could not be
// found, which the caller's size check turns into a stop.
struct Seeded {
    std::vector<Probe> readings;  // the two readings and the plot's white above the first
    Probe line;                   // the middle of the highest limit line
};

// Signs a local guest in on the folder, gives it child 1 with two ear readings today at 4:00 (38.6) and
// 16:00 (40.2) and a dose, opens the chart screen and checks its frame at the readings.
Seeded SeedAndProbe(const fs::path& a_folder) {
    // A local of this function, so it is destroyed on return, before the test starts the program
    // on the same folder.
    PhoneProcess run(a_folder);
    Seeded seeded;
    EXPECT_TRUE(test::StartLocalGuest(run));

    // The fields are bare JSON members without braces, because they are pasted into the row text
    // built below. Type 1 rows are the readings, the type 2 row is the dose.
    const struct {
        int type;
        int hour;
        const char* fields;
    } records[] = {
        {1, 4, R"("data_1":"38.6","data_2":"C","data_4":"0")"},
        {1, 16, R"("data_1":"40.2","data_2":"C","data_4":"0")"},
        {2, 10, R"("data_1":"0","data_2":"5","data_3":"1","data_4":"1")"},
    };
    // Incremented before use, so the rows get the ids 101, 102 and 103.
    int id = 100;
    std::vector<std::string> rows;
    for (const auto& r : records)
        rows.push_back("{\"_id\":\"" + std::to_string(++id) + "\",\"baby_id\":\"1\",\"type\":\"" +
                       std::to_string(r.type) + "\",\"date\":\"" + Today(r.hour) +
                       "\",\"last_update_de\":\"" + Today(r.hour) + "\"," + r.fields + "}");
    // The child's "_id" must equal the "baby_id" of the rows above, or they would not belong to
    // it.
    test::StoreAndSelectPersonOne({R"({"_id":"1","name":"a","birthday":"2024-01-01 00:00:00","weight":"12",)"
                                   R"("is_delete":"0","last_update_de":"2026-01-01 00:00:00"})"},
                                  rows);

    Navigation::current()->PushView("ViewTimelineChart");
    EXPECT_TRUE(run.StepUntil(
        [] { return ViewTimelineChart::current() && ViewTimelineChart::current()->m_objChart; }));
    run.StepFrames(5);
    // Each pointer is taken only if the one before it exists. The EXPECT above does not leave the
    // function, so a screen that never opened still gets here and must end in the failure below.
    ChartFever* chart =
        ViewTimelineChart::current() ? ViewTimelineChart::current()->m_objChart.Get() : nullptr;
    phone::Chart* fever = chart ? chart->feverChart() : nullptr;
    const phone::ChartSeries* ear = fever ? fever->FindCategory("Chart01") : nullptr;
    const phone::ChartSeries* line = fever ? fever->FindCategory("Line04") : nullptr;
    // Exactly two points are required, so the dose must not turn up in the ear series. ASSERT
    // macros need a void function; this one returns a value, hence ADD_FAILURE and an explicit
    // return.
    if (!ear || ear->points.size() != 2 || !line || line->points.empty()) {
        ADD_FAILURE() << "the chart screen did not draw the two readings";
        return seeded;
    }
    engine::RectTransform* rt = engine::RectTransform::Of(fever->object());
    engine::Vec3 corners[4];
    rt->GetWorldCorners(corners);
    const engine::Rect rect = rt->rect();
    const int width = run.engine().screen().width, height = run.engine().screen().height;
    // Turns a chart value into a probe at a fraction of the screen: chart value to local point, to
    // its share of the rect, to a place between the opposite corners 0 and 2, divided by the
    // screen size. With rect.x -400, rect width 800 and local x 200 the share is 0.75; between
    // corners at 100 and 900 that is 700, and on a screen 1000 wide 0.7.
    const auto onScreen = [&](const char* a_szWhat, double a_dX, double a_dY, engine::Color a_color) {
        const engine::Vec2 local = fever->ToLocal(a_dX, a_dY);
        const double x = corners[0].x + (local.x - rect.x) / rect.width * (corners[2].x - corners[0].x);
        const double y = corners[0].y + (local.y - rect.y) / rect.height * (corners[2].y - corners[0].y);
        return Probe{a_szWhat, x / width, y / height, a_color};
    };
    for (const phone::ChartPoint& p : ear->points)
        seeded.readings.push_back(onScreen("a reading", p.x, p.y, kEarBlue));
    seeded.readings.push_back(
        onScreen("the plot above the first reading", ear->points[1].x, ear->points[0].y + 3.5, kPlotWhite));
    // Half the horizontal size is the middle of the line, away from its ends. This probe is only
    // handed back; the loop below checks the readings alone.
    seeded.line =
        onScreen("the highest limit line", fever->HorizontalSize / 2, line->points[0].y, kLine04Red);

    auto frame = engine::Texture2D::Create(width, height);
    EXPECT_TRUE(frame && engine::ReadPixels(0, 0, width, height, *frame, 0, 0));
    if (frame)
        for (const Probe& p : seeded.readings) ExpectColor(*frame, p, "the screen");
    return seeded;
}

// The two runs share nothing but the data folder and the probes, so a match shows that the program
// read the stored diary and laid the chart out the same way.
TEST(ChartCaptureTest, TheChartScreenDrawsTheSeededReadingsAndTheProgramCapturesIt) {
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    const Seeded seeded = SeedAndProbe(data);
    // Two readings and the white spot. Stops here if seeding failed, before the program is started
    // for nothing.
    ASSERT_EQ(seeded.readings.size(), 3u);

    // The program signs the guest in, routes to the main screen and opens the chart screen over it: the
    // capture shows the same readings.
    const auto frame = test::CaptureProgram({.data = data,
                                             .open = "ViewTimelineChart",
                                             .png = dir.Path() / "chart.png",
                                             .err = dir.Path() / "err.txt",
                                             .frames = 400})
                           .frame;
    ASSERT_TRUE(frame);
    ExpectColor(*frame, seeded.line, "the capture");
    for (const Probe& p : seeded.readings) ExpectColor(*frame, p, "the capture");
    // Heights count from the bottom, so a spot 230 of 1920 units below the top is 1 - 0.12, about
    // 0.88. The white tab against the light blue one at the same height tells which is chosen.
    ExpectColor(*frame, Probe{"the chosen tab", 0.18, 1 - 230.0 / 1920, kPlotWhite}, "the capture");
    ExpectColor(
        *frame,
        Probe{"another tab", 0.5, 1 - 230.0 / 1920, engine::Color{0.7058824f, 0.8392157f, 0.9411765f, 1}},
        "the capture");
}

// Gives the local guest of the folder child 1 with two reports, the newer shared with three clinics, and
// answers the texts of the report list's rows in order.
std::vector<std::string> SeedReports(const fs::path& a_folder) {
    PhoneProcess run(a_folder);
    EXPECT_TRUE(test::StartLocalGuest(run));
    AppData& model = AppData::current();
    EXPECT_TRUE(model.dbFever->FromBabyDataString(
        R"({"_id":"1","name":"Ari","birthday":"2024-01-01","weight":"12","is_delete":"0",)"
        R"("last_update_de":"2026-01-01 00:00:00"})"));
    // The child was written straight to the diary, so the cached list is refreshed before the
    // child is selected from it.
    model.DataCache.UpdateBabyListCache();
    model.DataCache.SetSelBabyID(1);
    // Report 102 is later than 101 by hour, by id and by data_1 alike, and is stored second, so a
    // list in insertion order would fail the newest-first check. Its data_5 and data_6 are
    // comma-separated lists with three entries each; both are empty for the unshared report.
    const struct {
        int id;
        int hour;
        const char* fields;
    } reports[] = {
        {101, 1,
         R"("data_1":"2026-11-02","data_2":"2026-11-05","data_3":"Ear infection","data_5":"","data_6":"")"},
        {102, 2,
         R"("data_1":"2026-12-01","data_2":"2026-12-04","data_3":"Fever week","data_5":"H1,H2,H3",)"
         R"("data_6":"Sunny Clinic,Harbour Kids,Elm Street")"},
    };
    for (const auto& r : reports)
        EXPECT_TRUE(model.dbFever->FromMDDataString(
            "{\"_id\":\"" + std::to_string(r.id) + "\",\"baby_id\":\"1\",\"type\":\"5\",\"date\":\"" +
            Today(r.hour) + "\",\"last_update_de\":\"" + Today(r.hour) + "\"," + r.fields + "}"));
    Navigation::current()->PushView("ViewReport");
    std::vector<std::string> texts;
    // Waits for both rows, not just the screen, since the texts are read from the list's items.
    EXPECT_TRUE(run.StepUntil([] {
        const ViewReport* v = ViewReport::current();
        return v && v->m_scrollRect && v->m_scrollRect->ItemList().size() == 2;
    }));
    run.StepFrames(5);
    // A row whose reference is empty is skipped, so it shows up as a missing text in the caller's
    // count.
    for (const auto& row : ViewReport::current()->m_scrollRect->ItemList())
        if (row.Get())
            texts.push_back(
                ViewReport::RowText(**row.Get()->Params.TryGet<HKeyValueDataNode::Ptr>("DataItem")));
    return texts;
}

// Unlike the chart test, this one probes fixed places, as the cards do not depend on plotted
// values.
TEST(ChartCaptureTest, TheProgramCapturesTheReportListOfASeededFolder) {
    TempDir dir;
    const fs::path data = dir.Path() / "data";
    fs::create_directories(data);
    const std::vector<std::string> rows = SeedReports(data);
    // Guards rows[0] below.
    ASSERT_EQ(rows.size(), 2u);
    // The title is exactly 10 characters long, so the rest of the row's text does not matter.
    EXPECT_EQ(rows[0].substr(0, 10), "Fever week") << "newest first";

    const fs::path png = dir.Path() / "reports.png";
    const auto frame =
        test::CaptureProgram(
            {.data = data, .open = "ViewReport", .png = png, .err = dir.Path() / "err.txt", .frames = 400})
            .frame;
    ASSERT_TRUE(frame);
    // Two blue cards under the title line, none below them.
    const engine::Color blue{0x2C / 255.f, 0x69 / 255.f, 0xDF / 255.f, 1};
    const engine::Color ground{0xF4 / 255.f, 0xF8 / 255.f, 0xFB / 255.f, 1};
    // The three probes step down by 270 units of 1920: 420, 690 and 960 from the top, or heights
    // of about 0.78, 0.64 and 0.5. Finding the ground colour at the third place shows that the
    // list ends after two cards.
    ExpectColor(*frame, Probe{"the first card", 0.5, 1 - 420.0 / 1920, blue}, "the capture");
    ExpectColor(*frame, Probe{"the second card", 0.5, 1 - 690.0 / 1920, blue}, "the capture");
    ExpectColor(*frame, Probe{"no third card", 0.5, 1 - 960.0 / 1920, ground}, "the capture");
    // Done while dir is still alive, because the PNG lies inside it.
    test::KeepCapture(png, png.filename());
}

}  // namespace
