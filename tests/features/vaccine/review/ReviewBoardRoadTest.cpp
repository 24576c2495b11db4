/*
 * Walks the review board once through the running application, from the vaccine hub to the board
 * and back, with taps on the real buttons. SetUp signs user 12 in and hands the resulting session
 * to the review fake, which then answers the board's calls. The single test is one chain: the
 * like, the filter and the next page build on the state the step before left, so the expected
 * counts and the request log depend on the order. Waits on a visible result or on the log come
 * before Settled, which only sees that no request is running.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "features/vaccine/ViewVaccineGuide.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/AppServerReviews.h"
#include "tests/support/UiDriver.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;
using test::ReviewFake;

namespace {

constexpr int kUserNo = 12;

class ReviewBoardRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The login is seeded before Start, so the application comes up signed in and reaches
        // ViewMain without a login step.
        world.SeedLogin(
            {.userNo = kUserNo, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        fake.Install(world.server);
        ASSERT_TRUE(world.Start());
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain"; }));
        const UserData& user = AppData::current().user;
        ASSERT_EQ(user.UserNo, kUserNo);
        // The session key is read from the signed-in user, so the fake can learn it only after the
        // main screen is up. Without it the fake would not know whose like it receives.
        fake.AddSession(user.UserID, user.SessionKey, kUserNo);
        world.StepFrames(20);
    }
    Navigation& nav() { return *Navigation::current(); }
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const test::ApiCall& call : world.server.Calls("GetVaccineReviewList_V2"))
            pages.push_back(call.Field("page").value_or("?") + " " + call.Field("options").value_or("?"));
        return pages;
    }
    // Reports a timeout through its result instead of failing by itself, so callers wrap it in
    // ASSERT_TRUE and stop there.
    bool Settled(ViewVaccineReview* a_view) {
        const bool ok = world.StepUntil([&] { return !a_view->m_bRequestingList; });
        world.StepFrames(4);
        return ok;
    }

    test::AppWorld world;
    ReviewFake fake;
};

TEST_F(ReviewBoardRoadTest, TheBoardWithALikeAFilterAndTheNextPage) {
    std::vector<ReviewFake::Row> rows = ReviewFake::NumberedRows(14, HString::ToDateTimeToA(HTime::Now()));
    // Only the first review carries pictures, a thumbnail with its full photo and a child's
    // portrait, all served by the loopback server. The wait for sprites further down relies on
    // them.
    rows[0]["photo_data"] = "[{\"url\":\"" + ReviewFake::PhotoUrl(world.server, "thumb_b.png") +
                            "\",\"thumb\":\"" + ReviewFake::PhotoUrl(world.server, "thumb_a.png") + "\"}]";
    rows[0]["url_baby_photo"] = ReviewFake::PhotoUrl(world.server, "child.png");
    // The count and the list of members agree, two likes from 3 and 4, and user 12 is not among
    // them, so the tap below adds a like instead of taking one back.
    rows[1]["like_cnt"] = "2";
    rows[1]["like_data"] = "[\"3\",\"4\"]";
    fake.SetRows(rows);
    fake.SetBest({"2", "1"});
    // Fourteen rows with five to a page: the first answer fills a page and leaves more to fetch,
    // hence the count of 5 awaited below.
    fake.SetPageMax(5);
    // The filter popup of the next issue: it picks the first vaccine and answers.
    world.stubs().Add(nav(), "PopupVaccineReviewFilter", [](test::StubOpening& a_o) {
        // The bag holds a pointer to the choices, so the change is made in the opener's own list,
        // not in a copy. It has to be done before the answer is sent. Index 0 turns up as vaccine
        // "1" in the next request.
        auto* vaccines = a_o.bag().TryGet<ViewVaccineReview::VaccineFilterPtr>("filter2");
        if (vaccines) (**vaccines)[0] = true;
        a_o.Answer("cb");
        a_o.Close();
    });

    // Page 2 of the hub (reached from the main screen's notice in VaccineHubRoadTest): its review entry.
    ASSERT_TRUE(
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}}));
    // The hub is opened for the selected child, so the id seeded just above is selected before the
    // push.
    AppData::current().DataCache.SetSelBabyID(5);
    ASSERT_NE(nav().PushView("ViewVaccineGuide"), nullptr);
    ASSERT_TRUE(world.StepUntil([&] {
        ViewVaccineGuide* hub = ViewVaccineGuide::current();
        HDicMark* page = hub ? hub->DicMarks["Page02"] : nullptr;
        return page && page->object().activeInHierarchy() && world.TopView() == "ViewVaccineGuide";
    }));
    world.StepFrames(3);
    ASSERT_TRUE(world.ui().Tap(ViewVaccineGuide::current()->Buttons["BtnP2_L05"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineReview::current() != nullptr; }));
    ViewVaccineReview* view = ViewVaccineReview::current();
    // The best reviews and the list arrive by separate answers, so both the page view and the five
    // rows are awaited.
    ASSERT_TRUE(world.StepUntil([&] {
        HDicMark* pages = view->DicMarks["PageView"];
        return pages && pages->object().activeSelf() && view->m_ltReview.Count() == 5;
    }));
    ASSERT_TRUE(Settled(view));
    EXPECT_EQ(world.TopView(), "ViewVaccineReview");
    // One page for each of the two ids given to SetBest.
    EXPECT_EQ(view->m_pageView->nPageCount(), 2);
    HDicMark* ad = view->DicMarks["AdBannerAreaT12"];
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->object().activeSelf());
    EXPECT_EQ(ad->object().GetSiblingIndex(), ViewVaccineReview::kAdPosition);
    HScrollItem* first = view->m_dicListItems["1"].Get();
    ASSERT_NE(first, nullptr);
    engine::Image* thumb = first->Images["Img1"];
    // Pictures load after the row is built. Waiting for both sprites keeps the capture from
    // showing empty frames.
    ASSERT_TRUE(
        world.StepUntil([&] { return thumb->sprite() != nullptr && first->Images["ImgPhoto"]->sprite(); }));

    // In-process picture of the board with the server's cards and photos.
    world.engine().Extension<engine::RenderSystem>();
    world.StepFrames(3);
    const std::filesystem::path folder = std::filesystem::path(VESKO_BINARY_DIR) / "captures";
    // Does nothing when the folder is already there, so repeated runs simply write the picture
    // again.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(engine::SaveScreenPng(folder / "ViewVaccineReview_board.png"));

    // A like on the second review through a tap on its heart.
    HScrollItem* second = view->m_dicListItems["2"].Get();
    ASSERT_NE(second, nullptr);
    // The tap needs the heart on screen, and the second row may lie below the visible part of the
    // list.
    view->m_scrollRect->ScrollTo(&second->object());
    world.StepFrames(4);
    ASSERT_TRUE(world.ui().Tap(second->Buttons["BtnHeart"]->object()));
    ASSERT_TRUE(world.StepUntil([&] { return review::HeartPicture(*second) == review::kHeartOn; }));
    // Two likes plus this one give 3, so the label must contain that digit; the exact wording
    // around it is left open.
    EXPECT_EQ(second->Texts["TextHeart"]->text().find('3') != std::string::npos, true)
        << second->Texts["TextHeart"]->text();
    // Checks the server's side as well: 12 is appended after 3 and 4, so the heart was not just
    // repainted on the device.
    EXPECT_EQ(fake.Rows()[1].at("like_data"), R"(["3","4","12"])");

    // The filter to the first vaccine reloads from page 0 with its chip.
    view->m_scrollRect->ScrollToTop();
    world.StepFrames(4);
    ToggleButton* toggle = view->ToggleButtons["ToggleButtonFilter"];
    // The toggle is still off, so its off face is the one that can be tapped.
    ASSERT_TRUE(world.ui().Tap(toggle->OffFaceButton()->object()));
    // The first call loaded the board and the second is the filtered reload. Going straight to
    // Settled could pass before that reload had started.
    ASSERT_TRUE(world.StepUntil([&] { return Pages().size() == 2; }));
    ASSERT_TRUE(Settled(view));
    EXPECT_EQ(Pages().back(), R"(0 {"vaccines":"1"})");
    EXPECT_TRUE(toggle->On());
    EXPECT_EQ(view->m_ltFilterItems.size(), 1u);
    EXPECT_EQ(view->m_ltReview.Count(), 4) << "reviews 1, 5, 9 and 13";

    // The more button appends the next page of that vaccine.
    fake.SetPageMax(2);
    view->RefreshList();
    ASSERT_TRUE(Settled(view));
    // With two to a page, the four matching reviews now take two pages, so the list shows 2 and
    // the more button has something to fetch.
    ASSERT_EQ(view->m_ltReview.Count(), 2);
    HDicMark* more = view->DicMarks["BtnMore"];
    ASSERT_TRUE(more->object().activeSelf());
    view->m_scrollRect->ScrollTo(&more->object());
    world.StepFrames(4);
    ASSERT_TRUE(world.ui().Tap(more->object()));
    // Four rows mean the new page was added to the two already there; a replaced list would stay
    // at 2.
    ASSERT_TRUE(world.StepUntil([&] { return view->m_ltReview.Count() == 4; }));
    ASSERT_TRUE(Settled(view));
    EXPECT_EQ(Pages().back(), R"(1 {"vaccines":"1"})");

    // The back button closes the board onto the hub.
    ASSERT_TRUE(world.ui().Tap(view->Buttons["BtnBack"]->object()));
    // The board is gone after this wait, so `view` must not be used any more.
    ASSERT_TRUE(world.StepUntil([&] { return ViewVaccineReview::current() == nullptr; }));
    EXPECT_EQ(world.TopView(), "ViewVaccineGuide");
}

}  // namespace
