/*
 * Drives the review detail, my reviews, the board and the filter popup with taps and checks what
 * they leave behind. Opened views and server replies take frames to arrive, so a tap that opens,
 * closes or loads something is followed by StepUntil or StepFrames before the result is read.
 * Three records carry the evidence: the flags in a detail's Params, the list requests the fake
 * server logged, and the filter arrays shared with the popup. The steps of a test build on one
 * another, so moving one changes the counts expected after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "features/vaccine/review/PopupVaccineReviewFilter.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "features/vaccine/review/ViewVaccineMyReview.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "features/vaccine/review/ViewVaccineReviewDetail.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/features/vaccine/review/ReviewEditorFixture.h"

using namespace vesko;
using test::ReviewFake;

namespace {

// The detail, my reviews and the filter popup in the application, against the loopback review server.
class ReviewScreensTest : public test::ReviewEditorFixture {
protected:
    // Pushes the detail on the row and records the flags it leaves when it closes.
    ViewVaccineReviewDetail* OpenDetail(const review::RowPtr& a_row) {
        HParams params;
        if (a_row) params.SetObject("data", a_row);
        HView* view = nav().PushView("ViewVaccineReviewDetail", std::move(params));
        // Emptied for each opening, so flags of an earlier detail cannot pass for those of this
        // one.
        detailFlags.clear();
        if (view)
            view->OnViewClose.AddListener([this, view] {
                // Checked in this fixed order, so a detail that set both yields Updated before
                // Deleted, whichever came first. A missing key counts as not set.
                for (const char* key : {"Updated", "Deleted"}) {
                    const bool* flag = view->Params.TryGet<bool>(key);
                    if (flag && *flag) detailFlags.push_back(key);
                }
            });
        // A detail that closes itself within these frames is gone from current(), so the caller
        // gets nullptr.
        world.StepFrames(4);
        return ViewVaccineReviewDetail::current();
    }
    // Reads the open detail's Params while there is one, and otherwise what the close listener
    // recorded. A detail opened by a tap rather than through OpenDetail has no such listener.
    bool DetailFlag(const char* a_szKey) {
        if (ViewVaccineReviewDetail* d = ViewVaccineReviewDetail::current()) {
            const bool* flag = d->ViewComponent->Params.TryGet<bool>(a_szKey);
            return flag && *flag;
        }
        return std::find(detailFlags.begin(), detailFlags.end(), a_szKey) != detailFlags.end();
    }
    // Taps through the UI rather than calling the handler. A name without a button gives false,
    // which stops the test at the ASSERT around the call.
    bool TapButton(HDicObject& a_on, const char* a_szName) {
        engine::Button* b = a_on.Buttons[a_szName];
        return b && world.ui().Tap(b->object());
    }
    // One entry per list request in the order the server returns them, as page, space, options,
    // for example 0 {} for the board without a filter. The size doubles as the number of loads,
    // and ? marks a field the request lacked.
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const test::ApiCall& call : world.server.Calls("GetVaccineReviewList_V2"))
            pages.push_back(call.Field("page").value_or("?") + " " + call.Field("options").value_or("?"));
        return pages;
    }
    static std::string CardText(HDicObject& a_card, const char* a_szName) {
        engine::Text* t = a_card.Texts[a_szName];
        return t ? t->text() : "<none>";
    }
    // Waits until the editor opened over the caller shows.
    ViewVaccineInputReview* Editor() {
        if (!world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; })) return nullptr;
        world.StepFrames(3);
        return ViewVaccineInputReview::current();
    }

    std::vector<std::string> detailFlags;
};

TEST_F(ReviewScreensTest, TheDetailShowsModifyOnlyToTheAuthorAndALikeSetsUpdated) {
    EXPECT_EQ(OpenDetail(nullptr), nullptr);
    world.StepFrames(3);
    EXPECT_EQ(ViewVaccineReviewDetail::current(), nullptr) << "closed at once without a row";

    fake.SetRows({OwnRow("900", ""), OwnRow("901", "", 99)});
    for (const char* id : {"901", "900"}) {
        SCOPED_TRACE(id);
        // The test keeps the same node it hands to the detail, which is how the like count written
        // by the detail can be read here.
        review::RowPtr row;
        for (const auto& r : fake.Rows())
            if (r.at("_id") == id) row = Node(r);
        ViewVaccineReviewDetail* detail = OpenDetail(row);
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->Buttons["BtnModify"]->object().activeSelf(), std::string(id) == "900");
        HDicMark* card = detail->DicMarks["LayoutItem"];
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(CardText(*card, "TextComment"), "it was fine");

        // Like, then unlike: the bag keeps Updated, so the caller refreshes its likes.
        ASSERT_TRUE(TapButton(*card, "BtnHeart"));
        ASSERT_TRUE(world.StepUntil([&] { return review::HeartPicture(*card) == review::kHeartOn; }));
        EXPECT_TRUE(DetailFlag("Updated"));
        EXPECT_EQ(review::Text(*row, "like_cnt"), "1") << "the reply is copied onto the shared row";
        EXPECT_EQ(CardText(*card, "TextHeart"), review::LikeText(*row, review::CardKind::Detail));
        ASSERT_TRUE(TapButton(*card, "BtnHeart"));
        ASSERT_TRUE(world.StepUntil([&] { return review::HeartPicture(*card) == review::kHeartOff; }));
        EXPECT_EQ(review::Text(*row, "like_cnt"), "0");
        ASSERT_TRUE(TapButton(*detail, "BtnBack"));
        ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));
        // Read after the close, so this is the listener's record: one Updated for two taps on the
        // heart, and no Deleted.
        EXPECT_EQ(detailFlags, (std::vector<std::string>{"Updated"}));
    }
}

TEST_F(ReviewScreensTest, TheDetailTakesTheEditorsChangeAndCloseAfterADelete) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    const std::string a = ReviewFake::PhotoUrl(world.server, "thumb_a.png");
    fake.SetRows({OwnRow("900", review::PhotoListText({{a, a}}))});
    const review::RowPtr row = Node(fake.Rows()[0]);
    ViewVaccineReviewDetail* detail = OpenDetail(row);
    ASSERT_NE(detail, nullptr);
    HDicMark* card = detail->DicMarks["LayoutItem"];
    EXPECT_TRUE(card->DicMarks["ImgArea"]->object().activeSelf());

    ASSERT_TRUE(TapButton(*detail, "BtnModify"));
    ViewVaccineInputReview* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Sharing the node is what lets the detail fill its card from the change once the editor has
    // closed.
    EXPECT_EQ(editor->m_dataCur, row) << "the row node itself";
    ASSERT_EQ(editor->m_photos.Count(), 1);
    ASSERT_TRUE(world.ui().Tap(*editor->m_photos.Item("1")->FindChild("BtnDelete")));
    Fill(*editor, 4, "worse than thought");
    ASSERT_TRUE(TapButton(*editor, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
    world.StepFrames(3);
    // The same detail must still be open, since card was taken from it before the edit and is read
    // again below.
    ASSERT_EQ(ViewVaccineReviewDetail::current(), detail);
    EXPECT_TRUE(DetailFlag("Updated"));
    EXPECT_EQ(CardText(*card, "TextComment"), "worse than thought") << "filled again from the changed row";
    EXPECT_EQ(CardText(*card, "TextPain"), T("POPUP_VACCINE_REVIEW_TEXT14"));
    EXPECT_FALSE(card->DicMarks["ImgArea"]->object().activeSelf()) << "no photo area";
    EXPECT_EQ(fake.Rows()[0].at("memo"), "worse than thought");

    ASSERT_TRUE(TapButton(*detail, "BtnModify"));
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TapButton(*editor, "BtnTrash"));
    // Confirms the question the trash button raises. No tap on BtnBack follows: the detail has to
    // close by itself.
    Answer(true);
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));
    // Updated comes from the first edit and Deleted from the second, as both were set on the same
    // open detail.
    EXPECT_EQ(detailFlags, (std::vector<std::string>{"Updated", "Deleted"}));
    EXPECT_TRUE(fake.Rows().empty());
}

TEST_F(ReviewScreensTest, MyReviewsAskForTheUsersOwnAndTellTheBoard) {
    ASSERT_TRUE(SeedDose("1", "1", "2021-08-01"));
    std::vector<ReviewFake::Row> rows = ReviewFake::NumberedRows(6, HString::ToDateTimeToA(HTime::Now()));
    // Rows are numbered from 1, so indexes 1, 3 and 4 give the user rows 2, 4 and 5 and leave
    // three to others.
    for (size_t i : {1u, 3u, 4u}) rows[i]["user_sn"] = std::to_string(kUserNo);
    fake.SetRows(rows);
    nav().PushView("ViewVaccineReview");
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReview::current() != nullptr; }));
    ViewVaccineReview* board = ViewVaccineReview::current();
    ASSERT_TRUE(world.StepUntil([&] { return board->m_ltReview.Count() == 6 && !board->m_bRequestingList; }));
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(*board, "BtnMyReview"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineMyReview::current() != nullptr; }));
    ViewVaccineMyReview* mine = ViewVaccineMyReview::current();
    ASSERT_TRUE(world.StepUntil([&] { return mine->m_ltReview.Count() == 3 && !mine->m_bRequestingList; }));
    world.StepFrames(3);
    EXPECT_EQ(Pages().back(), R"(0 {"user_sn":"12"})");
    EXPECT_FALSE(mine->DicMarks["BtnMore"]->object().activeSelf()) << "fewer rows than a page";
    // Baseline for the request counts: still the same after a change, one more after the delete,
    // two more once the board has reloaded.
    const size_t pagesBefore = Pages().size();

    // A change through the detail fills only that row again.
    HScrollItem* row2 = mine->m_dicListItems["2"].Get();
    HScrollItem* row4 = mine->m_dicListItems["4"].Get();
    ASSERT_TRUE(row2 && row4);
    const std::string other = CardText(*row4, "TextComment");
    ASSERT_TRUE(TapButton(*row2, "BtnDetail"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() != nullptr; }));
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(*ViewVaccineReviewDetail::current(), "BtnModify"));
    ViewVaccineInputReview* editor = Editor();
    ASSERT_NE(editor, nullptr);
    Fill(*editor, 0, "changed");
    ASSERT_TRUE(TapButton(*editor, "BtnDone"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineInputReview::current() == nullptr; }));
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(*ViewVaccineReviewDetail::current(), "BtnBack"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));
    world.StepFrames(3);
    EXPECT_EQ(CardText(*row2, "TextComment"), "changed");
    EXPECT_EQ(CardText(*row4, "TextComment"), other);
    EXPECT_EQ(Pages().size(), pagesBefore) << "no reload for a change";

    // A delete through the detail opened from the text reloads the list.
    ASSERT_TRUE(TapButton(*row4, "TextComment"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() != nullptr; }));
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(*ViewVaccineReviewDetail::current(), "BtnModify"));
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(TapButton(*editor, "BtnTrash"));
    Answer(true);
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReviewDetail::current() == nullptr; }));
    ASSERT_TRUE(world.StepUntil([&] { return mine->m_ltReview.Count() == 2 && !mine->m_bRequestingList; }));
    EXPECT_EQ(Pages().size(), pagesBefore + 1);
    EXPECT_EQ(Pages().back(), R"(0 {"user_sn":"12"})");

    // Closing my reviews makes the board reload once.
    world.StepFrames(3);
    ASSERT_TRUE(TapButton(*mine, "BtnBack"));
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineMyReview::current() == nullptr; }));
    // One request for the reload after the delete and one for the board make pagesBefore + 2.
    ASSERT_TRUE(
        world.StepUntil([&] { return Pages().size() == pagesBefore + 2 && !board->m_bRequestingList; }));
    // Ten more frames give a second reload time to show up, which the exact count would then
    // catch.
    world.StepFrames(10);
    EXPECT_EQ(Pages().size(), pagesBefore + 2);
    EXPECT_EQ(Pages().back(), "0 {}");
    // Six rows less the deleted one; the board asks without user_sn, so rows of other users count
    // again.
    EXPECT_EQ(board->m_ltReview.Count(), 5);
}

TEST_F(ReviewScreensTest, TheFilterWorksOnTheCallersArrays) {
    auto ages = std::make_shared<review::AgeFilter>();
    auto vaccines = std::make_shared<review::VaccineFilter>();
    (*ages)[8] = true;
    int calls = 0;
    // Pushes the popup on the same two arrays each time, with a callback that counts. The returned
    // pointer belongs to one opening, so the test takes a fresh one when it opens the popup again.
    const auto open = [&] {
        HParams params;
        params.SetObject("filter1", ages);
        params.SetObject("filter2", vaccines);
        params.SetCallback("cb", HRunnable::Func([&calls] { ++calls; }));
        nav().PushPopup("PopupVaccineReviewFilter", std::move(params), true);
        EXPECT_TRUE(world.StepUntil([] { return PopupVaccineReviewFilter::current() != nullptr; }));
        world.StepFrames(3);
        return PopupVaccineReviewFilter::current();
    };
    const auto selected = [](PopupVaccineReviewFilter& a_p, const std::string& a_strItem) {
        HColorSelector* c = a_p.Buttons[a_strItem]->object().GetComponent<HColorSelector>();
        return c && c->SelectedIndex() == PopupVaccineReviewFilter::kSelected;
    };

    PopupVaccineReviewFilter* popup = open();
    ASSERT_NE(popup, nullptr);
    // Item names count from 1 and array indexes from 0, so index 8 shows as Item1-9.
    EXPECT_TRUE(selected(*popup, "Item1-9"));
    EXPECT_FALSE(selected(*popup, "Item1-1"));
    // Item1-2 goes on, Item1-9 goes off and Item2-4 goes on, so OK has to set ages[1] and
    // vaccines[3] and clear ages[8].
    ASSERT_TRUE(TapButton(*popup, "Item1-2"));
    ASSERT_TRUE(TapButton(*popup, "Item1-9"));
    ASSERT_TRUE(TapButton(*popup, "Item2-4"));
    EXPECT_TRUE((*ages)[8]) << "nothing is written before OK";
    ASSERT_TRUE(TapButton(*popup, "BtnOK"));
    ASSERT_TRUE(world.StepUntil([] { return PopupVaccineReviewFilter::current() == nullptr; }));
    EXPECT_EQ(calls, 1);
    // Starts with every entry false, so comparing whole arrays also catches an entry set by
    // mistake.
    review::AgeFilter wantAges{};
    wantAges[1] = true;
    review::VaccineFilter wantVaccines{};
    wantVaccines[3] = true;
    EXPECT_EQ(*ages, wantAges);
    EXPECT_EQ(*vaccines, wantVaccines);

    // Reopened it shows the last OK; a close leaves the arrays and still calls back.
    popup = open();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(selected(*popup, "Item1-2"));
    EXPECT_FALSE(selected(*popup, "Item1-9"));
    EXPECT_TRUE(selected(*popup, "Item2-4"));
    // Would turn ages[0] on if the close wrote the selection; the arrays are compared below with
    // the result of the last OK.
    ASSERT_TRUE(TapButton(*popup, "Item1-1"));
    ASSERT_TRUE(TapButton(*popup, "BtnClose"));
    ASSERT_TRUE(world.StepUntil([] { return PopupVaccineReviewFilter::current() == nullptr; }));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(*ages, wantAges);
    EXPECT_EQ(*vaccines, wantVaccines);
}

}  // namespace
