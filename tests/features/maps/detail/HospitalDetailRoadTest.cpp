/*
 * Follows one hospital from the finder into its detail, back to the finder's list, through the
 * favourite tab and on to report sharing. The favourite switched on in the detail is what the
 * later stages live on: it lights the star in the list, and it makes the tab ask for that one
 * hospital. Row 0 is filled with numbers, hours, flags and a photo before the finder opens,
 * because the finder's rows come from the fake. Screen pointers are fetched anew after each
 * opening, since the earlier detail is closed in between.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "features/maps/hospital/ViewHospitalInfo.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Input.h"
#include "tests/features/maps/detail/HospitalDetailFixture.h"

using namespace vesko;
using vesko::test::HospitalFake;

namespace {

class HospitalDetailRoadTest : public vesko::test::HospitalDetailFixture {};

}  // namespace

TEST_F(HospitalDetailRoadTest, FromTheFinderToTheDetailTheFavouriteTabAndReportSharing) {
    world.engine.te().engine().Extension<engine::RenderSystem>();
    engine::InstallPackagedSpriteLoader(world.engine.te().engine());
    {
        // A gradient instead of a plain colour: red grows with x and blue with y, so a flipped or
        // stretched photo can be told in the saved capture. At x = 200, for example, red is 0.5.
        std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Create(400, 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 400; ++x)
                texture->SetPixel(x, y, engine::Color{x / 400.f, 0.5f, y / 240.f, 1});
        texture->Apply();
        const std::vector<uint8_t> png = texture->EncodeToPng();
        server.loopback().Reply("/photo/front.png", {200, std::string(png.begin(), png.end()), "image/png"});
    }
    std::vector<HospitalFake::Row> rows = HospitalFake::NumberedRows(3);
    // The memo repeats the main number without its "~8" and adds a second one. The detail is
    // expected to list two lines, not three: the first as written here and then 031-765-4321.
    rows[0]["dutyTel1"] = "02-123-4567~8";
    rows[0]["memo"] = "토요일 오후 예약제<tel>02-123-4567,031-765-4321</tel>";
    rows[0]["flagReport"] = "Y";
    rows[0]["flagD002"] = "Y";
    rows[0]["flagD013"] = "Y";
    for (int day = 1; day <= 5; ++day) {
        // Weekday openings have three digits and Saturday's below has four, so the row carries
        // both spellings of nine o'clock.
        rows[0]["dutyTime" + std::to_string(day) + "s"] = "900";
        rows[0]["dutyTime" + std::to_string(day) + "c"] = "1830";
    }
    rows[0]["dutyTime6s"] = "0900";
    rows[0]["dutyTime6c"] = "1300";
    rows[0]["photoUrls"] = server.loopback().Url("/photo/front.png");
    fake.SetRows(rows);

    ViewHospitalFind* finder = Open();
    ASSERT_NE(finder, nullptr);
    // The star has to be dark at the start, or finding it lit later would prove nothing about the
    // toggle.
    ASSERT_FALSE(Shown(Rows(finder)[0], "ImgFavorite"));
    ASSERT_TRUE(ui.Tap(Rows(finder)[0]->object()));
    ui.StepFrames(3);
    HospitalDetail* detail = ViewHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(PartText(detail, "TextHospitalName"), "병원 0000");
    EXPECT_EQ(PartText(detail, "TextNum"), "02-123-4567~8\n031-765-4321");
    // The photo is loaded from the loopback server, so its arrival is waited for before the
    // captures.
    ASSERT_TRUE(world.StepUntil([&] { return detail->PhotoCount() == 1; }));
    ASSERT_TRUE(TapPart(detail, "Off"));
    ui.StepFrames(10);
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewHospitalInfo.png"));
    // The drag brings the lower part with the photo into view, and the frames after it let the
    // scrolling come to rest before the capture.
    ui.Drag(ui.ScreenCentreOf(detail->m_scrollRect->object()), {0, 1400}, 6000);
    ui.StepFrames(40);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewHospitalInfo_photo.png"));
    ASSERT_TRUE(PartShown(detail, "BtnScrollToTop")) << "far below the top";
    ASSERT_TRUE(TapPart(detail, "BtnScrollToTop"));
    ui.StepFrames(10);
    EXPECT_FALSE(PartShown(detail, "BtnScrollToTop")) << "back at the top";

    ui.Key(engine::KeyCode::Escape);
    ui.StepFrames(6);
    ASSERT_EQ(ViewHospitalInfo::current(), nullptr);
    EXPECT_TRUE(Shown(Rows(finder)[0], "ImgFavorite")) << "the star follows the detail's toggle";

    ASSERT_TRUE(ui.Tap(*InView("BtnTab04")));
    Settle(finder);
    // The tab's query names just the toggled hospital, H0000, which is why a single row comes back
    // from the three.
    EXPECT_EQ(Calls().back().Field("options"), R"({"hpids":"H0000","sort":"distance"})");
    ASSERT_EQ(Rows(finder).size(), 1u);
    ASSERT_TRUE(ui.Tap(Rows(finder)[0]->object()));
    ui.StepFrames(3);
    detail = ViewHospitalInfo::current();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(PartShown(detail, "BoxLowerBtn3"));
    ASSERT_TRUE(TapPart(detail, "BtnShare"));
    ASSERT_EQ(stubs.Count("ViewReportShare"), 1);
    // Read from the parameters the stub was pushed with: the share screen must get the row of the
    // hospital whose detail was open.
    const HKeyValueDataNode::Ptr* clinic =
        stubs.Last("ViewReportShare")->bag().TryGet<HKeyValueDataNode::Ptr>("DataItem");
    ASSERT_NE(clinic, nullptr);
    EXPECT_EQ((*clinic)->FindChild("dutyName")->Value(), "병원 0000");
    EXPECT_EQ((*clinic)->FindChild("hpid")->Value(), "H0000");
}
