/*
 * Follows one review through its whole life with taps and typing: written from the board with a
 * photo, stripped of the photo in the editor, then deleted by way of my reviews. It is a single
 * test, so each stage needs the state the previous one left, and the id of the stored row links
 * board, detail and my reviews. The fake server's rows are compared with what the views show, and
 * two screens are saved as pictures on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "features/vaccine/review/ViewVaccineMyReview.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "features/vaccine/review/ViewVaccineReviewDetail.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Image.h"
#include "tests/features/vaccine/review/ReviewEditorFixture.h"

using namespace vesko;
using test::ReviewFake;

namespace {

class ReviewWritingRoadTest : public test::ReviewEditorFixture {
protected:
    // Runs two frames first, so that a view just brought up has time to settle before the tap
    // lands. A missing button gives false.
    bool Press(HDicObject& a_on, const char* a_szName) {
        engine::Button* b = a_on.Buttons[a_szName];
        if (!b) return false;
        world.StepFrames(2);
        return world.ui().Tap(b->object());
    }
    // Fetches the render system before the frames run, then saves the screen under the build
    // folder. A failed save is reported without ending the walk, as it is an EXPECT.
    void Capture(const char* a_szName) {
        world.engine().Extension<engine::RenderSystem>();
        world.StepFrames(3);
        const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(engine::SaveScreenPng(folder / (std::string(a_szName) + ".png")));
    }
    // Watches the request flag alone, so a board that has not started its reload would pass at
    // once; callers therefore wait for the expected row count first. The extra frames run even
    // when the wait fails.
    bool Settled(ViewVaccineReview* a_board) {
        const bool ok = world.StepUntil([&] { return !a_board->m_bRequestingList; });
        world.StepFrames(4);
        return ok;
    }
};

TEST_F(ReviewWritingRoadTest, WriteChangeAndDeleteAReviewFromTheBoard) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    fake.SetRows(ReviewFake::NumberedRows(2, HString::ToDateTimeToA(HTime::Now())));
    nav().PushView("ViewVaccineReview");
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReview::current() != nullptr; }));
    ViewVaccineReview* board = ViewVaccineReview::current();
    ASSERT_TRUE(world.StepUntil([&] { return board->m_ltReview.Count() == 2; }));
    ASSERT_TRUE(Settled(board));

    // Write: the dose of the seeded child, a level, a text and one photo.
    ASSERT_TRUE(Press(*board, "BtnWrite"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; }));
    world.StepFrames(3);
    ViewVaccineInputReview* editor = ViewVaccineInputReview::current();
    EXPECT_EQ(editor->Texts["TextDate"]->text(), "2021-08-01");
    HDicMark* pain = editor->DicMarks["ToggleButtonSelectorPain"];
    // The toggles are indexed from 0 like the pain levels, so element 2 is level 2, as
    // SelectedPain confirms below.
    ToggleButton* level2 = pain->object().GetComponentsInChildren<ToggleButton>(false)[2];
    ASSERT_TRUE(world.ui().Tap(level2->OffFaceButton()->object()));
    world.StepFrames(2);
    EXPECT_EQ(editor->SelectedPain(), 2);
    // The tap gives the field the focus that Type writes to.
    ASSERT_TRUE(world.ui().Tap(editor->InputFields["InputFieldMemo"]->object()));
    world.ui().Type("Sore arm for a day.");
    world.StepFrames(2);
    ASSERT_TRUE(AddPhoto(*editor, Picture("arm.png", 1200, 900)));
    world.StepFrames(5);
    Capture("ViewVaccineInputReview_write");
    ASSERT_TRUE(Press(*editor, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
    EXPECT_EQ(Uploads().size(), 2u) << "the photo and its thumbnail";
    std::vector<ReviewFake::Row> stored = fake.Rows();
    ASSERT_EQ(stored.size(), 3u);
    // The new review is expected at the front. This is a copy, so its values stay usable while the
    // fake's rows change later.
    const ReviewFake::Row written = stored.front();
    EXPECT_EQ(written.at("memo"), "Sore arm for a day.");
    EXPECT_EQ(written.at("pain"), "2");
    EXPECT_NE(written.at("photo_data").find("/Files/ATTACHED/"), std::string::npos)
        << written.at("photo_data");

    // The board reloads with it; its detail shows the photo from the file server.
    ASSERT_TRUE(world.StepUntil([&] { return board->m_ltReview.Count() == 3; }));
    ASSERT_TRUE(Settled(board));
    const std::string id = written.at("_id");
    HScrollItem* row = board->m_dicListItems[id].Get();
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(Press(*row, "BtnDetail"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() != nullptr; }));
    ViewVaccineReviewDetail* detail = ViewVaccineReviewDetail::current();
    HDicMark* card = detail->DicMarks["LayoutItem"];
    // Without this wait the capture below could show an empty slot.
    ASSERT_TRUE(world.StepUntil([&] { return card->Images["Img1"]->sprite() != nullptr; }));
    EXPECT_TRUE(detail->Buttons["BtnModify"]->object().activeSelf());
    Capture("ViewVaccineReviewDetail");

    // Change: the photo removed.
    ASSERT_TRUE(Press(*detail, "BtnModify"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; }));
    world.StepFrames(3);
    // The first editor has closed, so its pointer is replaced rather than reused.
    editor = ViewVaccineInputReview::current();
    ASSERT_EQ(editor->m_photos.Count(), 1);
    ASSERT_TRUE(world.ui().Tap(*editor->m_photos.Item("1")->FindChild("BtnDelete")));
    ASSERT_TRUE(Press(*editor, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
    world.StepFrames(3);
    EXPECT_FALSE(card->DicMarks["ImgArea"]->object().activeSelf());
    // Without photos the stored value is an empty text, not an empty array.
    EXPECT_EQ(fake.Rows().front().at("photo_data"), "");
    ASSERT_TRUE(Press(*detail, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));

    // My reviews shows it without photos, and deletes it.
    ASSERT_TRUE(Press(*board, "BtnMyReview"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineMyReview::current() != nullptr; }));
    ViewVaccineMyReview* mine = ViewVaccineMyReview::current();
    // The two numbered rows belong to others, so the written review is the one row expected here.
    ASSERT_TRUE(world.StepUntil([&] { return mine->m_ltReview.Count() == 1 && !mine->m_bRequestingList; }));
    world.StepFrames(4);
    HScrollItem* own = mine->m_dicListItems[id].Get();
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->DicMarks["ImgArea"]->object().activeSelf());
    ASSERT_TRUE(Press(*own, "BtnDetail"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() != nullptr; }));
    ASSERT_TRUE(Press(*ViewVaccineReviewDetail::current(), "BtnModify"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; }));
    ASSERT_TRUE(Press(*ViewVaccineInputReview::current(), "BtnTrash"));
    Answer(true);
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));
    ASSERT_TRUE(world.StepUntil([&] { return mine->m_ltReview.Count() == 0 && !mine->m_bRequestingList; }));
    ASSERT_TRUE(Press(*mine, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineMyReview::current() == nullptr; }));
    // Three rows less the deleted one: the board is back at the two it began with.
    ASSERT_TRUE(world.StepUntil([&] { return board->m_ltReview.Count() == 2; }));
    EXPECT_EQ(fake.Rows().size(), 2u);
    EXPECT_EQ(world.TopView(), "ViewVaccineReview");
}

}  // namespace
