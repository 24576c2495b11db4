/*
 * Walks through the epidemic screen as a user would, on a scripted reply: the list by share, the
 * same data by change, the popup of one row, the next disease, and back to the list. Texts and
 * indexes are read from the objects, while the marks and the chart line are checked as pixels of
 * the rendered screen. Each step starts from the state the one before it left, and frames are
 * stepped after a tap before its result is read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "platform/engine/media/Color.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/phone/chart/Chart.h"
#include "tests/features/maps/epidemic/EpidemicScreenFixture.h"

using namespace vesko;
using vesko::test::EpidemicScreenFixture;
namespace fs = std::filesystem;

namespace {

// The weekly totals are 800, 400, 200 and 100, so the counts 0, 100, 50 and 20 of number 4 are
// shares of 0, 25, 25 and 20 percent.
constexpr const char* kReply =
    R"({"rc": "1", "notice": {"content": "Week 50", "url": "https://example.com/week50"},
  "data": [
  {"dzNum": "1", "weekago_1": "100", "weekago_2": "50", "weekago_3": "40", "weekago_4": "30"},
  {"dzNum": "2", "weekago_1": "24", "weekago_2": "0", "weekago_3": "10", "weekago_4": "10"},
  {"dzNum": "3", "weekago_1": "1", "weekago_2": "8", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "4", "weekago_1": "0", "weekago_2": "100", "weekago_3": "50", "weekago_4": "20"},
  {"dzNum": "5", "weekago_1": "0", "weekago_2": "0", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "6", "weekago_1": "675", "weekago_2": "242", "weekago_3": "100", "weekago_4": "40"}]})";

// Where a chart value lies on the screen (pixels, y up): the chart's rectangle is unrotated and unscaled.
engine::Vec2 OnScreen(const phone::Chart& a_chart, double a_dX, double a_dY) {
    // Brings the layout up to date first, or the corners could be those of an earlier layout.
    engine::Canvas::ForceUpdateCanvases();
    engine::Vec3 corners[4];
    a_chart.rectTransform().GetWorldCorners(corners);
    const engine::Rect rect = a_chart.rectTransform().rect();
    const engine::Vec2 local = a_chart.ToLocal(a_dX, a_dY);
    // Local coordinates need not start at 0, so the rectangle's own origin is taken off first:
    // with rect.x = -200, a local x of -50 lies 150 pixels right of corner 0.
    return {corners[0].x + (local.x - rect.x), corners[0].y + (local.y - rect.y)};
}

bool NearColour(engine::Color32 a_c, engine::Color32 a_want) {
    // The tolerance leaves room for blended edges: a wanted red of 44 accepts 5 to 83. Alpha is
    // not compared.
    return std::abs(a_c.r - a_want.r) < 40 && std::abs(a_c.g - a_want.g) < 40 &&
           std::abs(a_c.b - a_want.b) < 40;
}

class EpidemicRoadTest : public EpidemicScreenFixture {};

}  // namespace

TEST_F(EpidemicRoadTest, FromTheScreenByNameThroughBothModesToThePopupAndBack) {
    const fs::path folder = fs::path(VESKO_BINARY_DIR) / "captures";
    fs::create_directories(folder);
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    AppData::current().appValue.SetChild("USE_EPIDEMIC_BOTTOM_BUTTON", "Y");
    // Set before Open, which steps until the view has read its reply.
    Reply(kReply);
    ViewEpidemic* view = Open();
    ASSERT_NE(view, nullptr);
    // Numbers 4 and 5 have no cases this week, which leaves 6, 1, 2 and 3.
    ASSERT_EQ(Rows(view).size(), 4u);
    ASSERT_TRUE(engine::SaveScreenPng(folder / "ViewEpidemic_list.png"));

    ASSERT_TRUE(ui.Tap(InView("Canvas/Root/Topbar/BtnIncDec")));
    Settle();
    // Read anew after Settle, because Rows gives only the active rows not waiting to be destroyed
    // at that moment.
    std::vector<engine::Object*> rows = Rows(view);
    ASSERT_EQ(rows.size(), 5u);
    // Past the mode's toast, on a coarser frame rate: nothing waits on the network meanwhile.
    world.engine.te().SetFps(50);
    world.engine.te().StepSeconds(3.5);
    world.engine.te().SetFps(1000);
    ASSERT_TRUE(engine::SaveScreenPng(folder / "ViewEpidemic_increase.png"));
    {
        const std::shared_ptr<engine::Texture2D> list = engine::ReadScreen();
        ASSERT_TRUE(list);
        // Corners 0 and 2 are diagonal, so their mean is the centre; it serves directly as a pixel
        // position.
        auto centre = [](engine::Object* a_obj) {
            engine::Canvas::ForceUpdateCanvases();
            engine::Vec3 c[4];
            engine::RectTransform::Of(*a_obj)->GetWorldCorners(c);
            return engine::Vec2{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        };
        const engine::Vec2 rise = centre(rows[0]->Find("TextValue/Sprite"));
        // The order by change is 6, 2, 1, 3, 4. Index 3 is therefore number 3, down from 2 to
        // 0.125 percent; the rows between it and the first are new or unchanged and carry no mark.
        const engine::Vec2 fall = centre(rows[3]->Find("TextValue/Sprite"));
        EXPECT_TRUE(
            NearColour(engine::ToColor32(list->GetPixel(static_cast<int>(rise.x), static_cast<int>(rise.y))),
                       engine::Color32{0xE5, 0x39, 0x35, 255}))
            << "the rise mark of the first row";
        EXPECT_TRUE(
            NearColour(engine::ToColor32(list->GetPixel(static_cast<int>(fall.x), static_cast<int>(fall.y))),
                       engine::Color32{0x1E, 0x88, 0xE5, 255}))
            << "the fall mark of the fourth row";
    }
    ASSERT_TRUE(ui.Tap(*rows[3])) << "the fourth row is on the screen and not covered";
    ui.StepFrames(4);
    PopupEpidemicInfo* popup = PopupEpidemicInfo::current();
    ASSERT_NE(popup, nullptr);
    // The index counts from 0 in the list as now sorted, so BtnNext below must lead to number 4,
    // the last row by change.
    EXPECT_EQ(popup->m_nCurIndex, 3);
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Middle ear infection");

    ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnNext")));
    ui.StepFrames(3);
    EXPECT_EQ(popup->m_nCurIndex, 4);
    EXPECT_EQ(popup->Texts["TextTitle"]->text(), "Pneumonia");
    EXPECT_EQ(popup->Texts["TextPercent"]->text(), "0％");
    EXPECT_EQ(popup->Texts["TextIncDec"]->text(), "(vs last week ▼-100％)");

    const fs::path file = folder / "PopupEpidemicInfo.png";
    ASSERT_TRUE(engine::SaveScreenPng(file));
    const std::shared_ptr<engine::Texture2D> shot = engine::ReadScreen();
    ASSERT_TRUE(shot);
    const phone::Chart& chart = *popup->m_graphChart.Get();
    const engine::Color32 line{0x2C, 0x69, 0xDF, 255};
    // Pneumonia's weeks, oldest first: 20, 25, 25, 0.
    const std::vector<std::pair<double, double>> points{{1, 20}, {2, 25}, {3, 25}, {4, 0}};
    for (const auto& [x, y] : points) {
        // The value is turned into a screen position and rounded to the nearest pixel, so this
        // checks both the chart's scale and that the line is drawn there.
        const engine::Vec2 at = OnScreen(chart, x, y);
        EXPECT_TRUE(NearColour(engine::ToColor32(shot->GetPixel(static_cast<int>(std::lround(at.x)),
                                                                static_cast<int>(std::lround(at.y)))),
                               line))
            << "the point of week " << x << " at " << at.x << ", " << at.y;
    }
    // The highest share is 25, so 80 lies well clear of the line; this shows that the matches
    // above do not come from a background of the same colour.
    const engine::Vec2 above = OnScreen(chart, 2, 80);
    EXPECT_FALSE(NearColour(engine::ToColor32(shot->GetPixel(static_cast<int>(std::lround(above.x)),
                                                             static_cast<int>(std::lround(above.y)))),
                            line))
        << "nothing drawn high above the points";

    ASSERT_TRUE(ui.Tap(InPopup("Canvas/Body/Panel/BtnOK")));
    ui.StepFrames(3);
    // Asks current() again, since the popup and chart taken earlier may no longer exist once it
    // has closed.
    EXPECT_EQ(PopupEpidemicInfo::current(), nullptr);
    EXPECT_EQ(ViewEpidemic::current(), view);
    // Changing the mode, paging and closing the popup all work on the reply already read, without
    // a second request.
    EXPECT_EQ(server.Calls("GetDiagnosisList_V2").size(), 1u);
}
