/*
 * Drives the vaccine review board against a faked server and checks what it shows, what it
 * requests and which rows it keeps. Rows, page size and best ids go into the fake before the board
 * opens, because opening already asks for page 0 and the best rows. Presses and direct handler
 * calls then start further requests, and the engine must be stepped until their replies are
 * handled before the asserts mean anything. The expectations compare three things: the cards on
 * screen, the board's own row nodes and the calls the server recorded. Tests that loop over a
 * table pop the board and step some frames between cases.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"
#include "tests/features/vaccine/review/ReviewBoardFixture.h"

using namespace vesko;
using test::ReviewFake;

namespace {

// Adds input helpers, which act and then wait for the result, and read helpers, which only look at
// the state of the moment. A read helper called without a preceding wait can see a half-built
// list.
class ViewVaccineReviewTest : public test::ReviewBoardFixture {
protected:
    // Calls the handler itself instead of pressing the button, so a page can be asked for whether
    // or not the button is showing.
    void More(ViewVaccineReview* a_view) {
        a_view->OnBtnMore();
        Settle(a_view);
    }
    static bool MoreShown(ViewVaccineReview* a_view) { return Shown(Marked(*a_view, "BtnMore")); }
    // True when the button's sibling index is the last one under its parent: with 6 children that
    // is index 5. A missing button gives false instead of a crash.
    static bool MoreLast(ViewVaccineReview* a_view) {
        engine::Object* more = Marked(*a_view, "BtnMore");
        return more && more->GetSiblingIndex() == static_cast<int>(more->parent()->childCount()) - 1;
    }
    // Dereferences the mark without a check, so the ad slot has to exist in the board, shown or
    // hidden.
    static int AdIndex(ViewVaccineReview* a_view) {
        return Marked(*a_view, "AdBannerAreaT12")->GetSiblingIndex();
    }
    // A null button fails the test, but the ASSERT returns from this helper alone and the calling
    // test runs on. The wait uses the current board, so one must be open.
    void Tap(engine::Button* a_button) {
        ASSERT_NE(a_button, nullptr);
        a_button->Press();
        Settle(ViewVaccineReview::current());
    }
    // Taps the card's heart and waits for the answer to be handled.
    void Heart(HDicObject& a_card) {
        // Counted before the press, so a reply sent for an earlier request cannot end the wait
        // below.
        const size_t before = server.loopback().RepliesSent();
        a_card.Buttons["BtnHeart"]->Press();
        ASSERT_TRUE(world.StepUntil([&] { return server.loopback().RepliesSent() > before; }));
        // A sent reply is not yet a handled one: worker jobs have to finish first, and the passes
        // then let the board apply the result to its cards.
        world.engine.DrainWorkers();
        world.engine.StepPasses(4);
    }
    // Groups by function, not by time: the likes come first, then the unlikes. After one like and
    // one unlike back() is the unlike, but after a further like it would still be that unlike.
    std::vector<std::string> Likes() const {
        std::vector<std::string> out;
        for (const char* f : {"LikeVaccineReview_V2", "UnlikeVaccineReview_V2"})
            for (const test::ApiCall& c : server.Calls(f))
                out.push_back(c.function + " " + c.Field("data").value_or(""));
        return out;
    }
    // Searches with find, since operator[] would add an entry for an unknown id and so change the
    // board under test.
    static HDicMark* BestCard(ViewVaccineReview* a_view, const std::string& a_strID) {
        auto it = a_view->m_dicBesttems.find(a_strID);
        return it == a_view->m_dicBesttems.end() ? nullptr : it->second.Get();
    }
};

// The pager depends on the best reply alone: the list has its 3 rows and its header in every case,
// including those where the best request fails.
TEST_F(ViewVaccineReviewTest, TheBestPagerShowsOnlyWithRows) {
    struct Case {
        const char* name;
        std::vector<std::string> best;
        // With nullopt the fake answers from `best`. An empty string still counts as a scripted
        // reply, one with an empty body, which is what the last case needs.
        std::optional<std::string> reply;
        bool shown;
    };
    const Case cases[] = {
        {"two best rows", {"2", "1"}, std::nullopt, true},
        {"no best rows", {}, std::nullopt, false},
        {"refused", {"1"}, R"(<response>{"rc":"0"}</response>)", false},
        {"not JSON", {"1"}, "<response>{oops</response>", false},
        {"empty", {"1"}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetRows(ReviewFake::NumberedRows(3));
        fake.SetBest(c.best);
        if (c.reply)
            server.Override("GetVaccineBestReviewList_V2", test::ScriptedReply{.body = *c.reply});
        else
            fake.Install(server);
        ViewVaccineReview* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Shown(Marked(*view, "PageView")), c.shown);
        EXPECT_TRUE(HeaderInList(view)) << "the header heads the list either way";
        EXPECT_EQ(Rows(view).size(), 3u);
        if (c.shown) {
            // One page for each best row: the ids 2 and 1 make two pages.
            EXPECT_EQ(view->m_pageView->nPageCount(), 2);
            ASSERT_NE(BestCard(view, "2"), nullptr);
            // Row 2 has age 15 and vaccine 2, so its card shows the age group from 10 and V2.
            EXPECT_EQ(TextOf(*BestCard(view, "2"), "TextInfo"), "Kim2|AGE10|V2");
        }
        // Each case opens its own board, so this one is closed and given frames to go away before
        // the next Open.
        nav->PopView(view->ViewComponent.Get());
        world.engine.StepPasses(3);
    }
}

TEST_F(ViewVaccineReviewTest, ThePagerStaysHiddenUntilTheBestRowsArrive) {
    fake.SetRows(ReviewFake::NumberedRows(1));
    fake.SetBest({"1"});
    const std::string body = ReviewFake::Reply({ReviewFake::NumberedRows(1)[0]});
    server.Override("GetVaccineBestReviewList_V2", test::ScriptedReply{.body = body, .hold = true});
    nav->PushView("ViewVaccineReview");
    ViewVaccineReview* view = ViewVaccineReview::current();
    ASSERT_NE(view, nullptr);
    // One held reply proves that the best request has reached the server. What is hidden below is
    // therefore hidden while the board waits, not because it has yet to ask.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    Settle(view);
    EXPECT_FALSE(Shown(Marked(*view, "PageView")));
    // The header joins the list once the best reply is handled, which is why the wait after the
    // release can use it as the signal.
    EXPECT_FALSE(HeaderInList(view));
    server.loopback().Release();
    ASSERT_TRUE(world.StepUntil([&] { return HeaderInList(view); }));
    EXPECT_TRUE(Shown(Marked(*view, "PageView")));
}

// A page that brings fewer rows than the page size is the last one and hides the more button. With
// 6 rows in pages of 3, pages 0 and 1 are full and keep it; the third request brings nothing and
// ends the list.
TEST_F(ViewVaccineReviewTest, PagesTheAdSlotAndTheMoreButton) {
    struct Case {
        const char* name;
        int rows;
        int pageMax;
        // One entry for each page, so its length also sets how many pages the test loads.
        std::vector<bool> moreAfterEachPage;
        bool adPlaced;
        bool longComments = false;
    };
    const Case cases[] = {
        {"a first page of 2 rows leaves the ad slot", 2, 10, {false}, false},
        {"a first page of 3 rows places it", 3, 10, {false}, true},
        {"full pages keep the more button, the empty one hides it", 6, 3, {true, true, false}, true},
        // Cards that take long to fit are made over several frames; the page ends the same way.
        {"pages of long comments", 24, 12, {true, true, false}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ReviewFake::Row> rows = ReviewFake::NumberedRows(c.rows);
        if (c.longComments) {
            std::string memo;
            for (int i = 0; i < 40; ++i)
                memo += "The arm was sore for a day and the fever went down by evening. ";
            for (auto& row : rows) row["memo"] = memo;
        }
        fake.SetRows(rows);
        fake.SetPageMax(c.pageMax);
        ViewVaccineReview* view = Open();
        ASSERT_NE(view, nullptr);
        // An ad that is placed must sit at the fixed position. For one that is not, the index
        // found after the first page is the reference for the later pages.
        const int adAtStart = c.adPlaced ? ViewVaccineReview::kAdPosition : AdIndex(view);
        for (size_t page = 0; page < c.moreAfterEachPage.size(); ++page) {
            // Page 0 came with Open, so the button is used from page 1 on.
            if (page > 0) More(view);
            // The index moves on for an empty page as well: 6 rows in pages of 3 end at index 2
            // although page 2 holds nothing.
            EXPECT_EQ(view->m_nPageIndex, static_cast<int>(page));
            EXPECT_EQ(MoreShown(view), c.moreAfterEachPage[page]) << "page " << page;
            EXPECT_TRUE(MoreLast(view)) << "page " << page;
            EXPECT_EQ(Shown(Marked(*view, "AdBannerAreaT12")), c.adPlaced) << "page " << page;
            EXPECT_EQ(AdIndex(view), adAtStart) << "later pages leave it";
        }
        EXPECT_EQ(Rows(view).size(), static_cast<size_t>(c.rows));
        // Starting at -1 lets a card at index 0 pass. Only the order is compared, so other
        // objects, such as the ad slot, may stand between the cards.
        int previous = -1;
        for (int i = 1; i <= c.rows; ++i) {
            HScrollItem* row = view->m_dicListItems[std::to_string(i)].Get();
            ASSERT_NE(row, nullptr) << i;
            EXPECT_GT(row->object().GetSiblingIndex(), previous) << "the cards in the order of the pages";
            previous = row->object().GetSiblingIndex();
        }
        nav->PopView(view->ViewComponent.Get());
        world.engine.StepPasses(3);
    }
}

// All three requests are made before a frame runs, so the first is still under way when the others
// arrive. Of the dropped ones, the second tap would have repeated page 1 and RequestList(0) would
// have started the list again.
TEST_F(ViewVaccineReviewTest, ARequestWhileOneRunsIsDropped) {
    fake.SetRows(ReviewFake::NumberedRows(6));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    view->OnBtnMore();
    view->OnBtnMore();
    view->RequestList(0);
    Settle(view);
    EXPECT_EQ(Pages(), (std::vector<std::string>{"0 {}", "1 {}"}));
    EXPECT_EQ(Ids(view), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

// The frame that takes a page reply also lays out and draws what the cards before changed: it makes no card
// itself; the cards come in the frames after it, in the order of the page, and end the request.
TEST_F(ViewVaccineReviewTest, APageReplyIsMadeIntoCardsInTheFramesAfterIt) {
    fake.SetRows(ReviewFake::NumberedRows(6));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    // The wait below takes a count above 3 as a sign that cards were made, so the list must hold
    // exactly the first page here.
    ASSERT_EQ(view->m_ltReview.Count(), 3);
    view->OnBtnMore();
    // Checked after every frame: the reply is taken in one of them.
    ASSERT_TRUE(world.StepUntil([&] { return view->RowsWaiting() > 0 || view->m_ltReview.Count() > 3; }));
    // The wait also ends when a card appears, so making one too early fails here instead of
    // running into a timeout.
    EXPECT_EQ(view->m_ltReview.Count(), 3) << "a card was made in the frame that took the reply";
    EXPECT_EQ(view->RowsWaiting(), 3u);
    // The request counts as running until its last card exists. Were the flag cleared when the
    // reply came, another page could start while these rows are still waiting.
    EXPECT_TRUE(view->m_bRequestingList);
    Settle(view);
    EXPECT_EQ(view->RowsWaiting(), 0u);
    EXPECT_EQ(Ids(view), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(Rows(view).size(), 6u);
    EXPECT_EQ(view->m_nPageIndex, 1);
}

TEST_F(ViewVaccineReviewTest, AFailedPageKeepsTheListAndIsAskedForAgain) {
    fake.SetRows(ReviewFake::NumberedRows(6));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    // Three kinds of failure: a refusal by the server, a body that does not parse and a body with
    // nothing in it. All must leave the board as it was.
    for (const char* reply : {R"(<response>{"rc":"-1"}</response>)", "<response>{oops</response>", ""}) {
        SCOPED_TRACE(reply);
        server.Override("GetVaccineReviewList_V2", test::ScriptedReply{.body = reply});
        More(view);
        // The index moves only with a page that arrived, so the next tap asks for page 1 again and
        // no rows are skipped.
        EXPECT_EQ(view->m_nPageIndex, 0);
        EXPECT_EQ(Ids(view), (std::vector<std::string>{"1", "2", "3"}));
        EXPECT_TRUE(MoreShown(view));
        // A flag left set would make the board drop every later request, and the list could not
        // recover from one failure.
        EXPECT_FALSE(view->m_bRequestingList);
    }
    fake.Install(server);
    More(view);
    EXPECT_EQ(Pages().back(), "1 {}") << "the same page again";
    // Page 0 from Open, three failed tries for page 1 and the one that succeeded.
    EXPECT_EQ(Pages().size(), 5u);
    EXPECT_EQ(Ids(view).size(), 6u);
}

TEST_F(ViewVaccineReviewTest, AnUnchangedFilterAfterLaterPagesRequestsNothing) {
    fake.SetRows(ReviewFake::NumberedRows(9));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    More(view);
    More(view);
    ASSERT_EQ(view->m_nPageIndex, 2);
    // The comparison is with the filter the list was loaded with, not with the page reached.
    // Otherwise closing the popup at page 2 would throw away the 9 rows.
    view->UpdateFilter();  // the filter popup closed without a change
    Settle(view);
    EXPECT_EQ(Pages().size(), 3u);
    EXPECT_EQ(Ids(view).size(), 9u);
    // The list holds pages 0 to 2, so page 1 is already there and the call returns without a
    // request.
    view->RequestList(1);
    Settle(view);
    EXPECT_EQ(Pages().size(), 3u) << "a page the list holds";
}

TEST_F(ViewVaccineReviewTest, FilterChipsSendTheOptionsAndResetTheList) {
    fake.SetRows(ReviewFake::NumberedRows(12));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    // Moves the board to page 1, so that the index of 0 expected after the filter change shows a
    // real reset.
    More(view);
    ToggleButton* toggle = view->ToggleButtons["ToggleButtonFilter"];
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(toggle->On());
    EXPECT_TRUE(Shown(Marked(*view, "FilterItemAll")));

    // The popup changes the board's own arrays and calls back.
    Tap(toggle->OffFaceButton());
    ASSERT_EQ(stubs.Count(kFilter), 1);
    const test::StubOpening* popup = stubs.Last(kFilter);
    // The bag holds shared pointers to the board's own arrays and TryGet returns a pointer to such
    // a pointer, hence the double dereference below. Writing through it changes the board's filter
    // directly.
    auto* ages = popup->bag().TryGet<ViewVaccineReview::AgeFilterPtr>("filter1");
    auto* vaccines = popup->bag().TryGet<ViewVaccineReview::VaccineFilterPtr>("filter2");
    ASSERT_TRUE(ages && vaccines);
    // The toggle follows the filter state. It goes on when the board applies a filter, so opening
    // the popup and changing nothing leaves it off.
    EXPECT_FALSE(toggle->On()) << "the toggle does not switch by itself";
    (**ages)[0] = true;
    (**vaccines)[1] = true;
    ASSERT_TRUE(popup->Answer("cb"));
    Settle(view);
    // Index 0 of the ages is sent as 10 and index 1 of the vaccines as 2. The request is for page
    // 0 again, as the old pages belong to the old filter.
    EXPECT_EQ(Pages().back(), R"(0 {"ages":"10","vaccines":"2"})");
    EXPECT_EQ(view->m_ltFilterItems.size(), 2u);
    EXPECT_TRUE(toggle->On());
    EXPECT_FALSE(Shown(Marked(*view, "FilterItemAll")));
    EXPECT_EQ(view->m_nPageIndex, 0);
    EXPECT_EQ(Ids(view), (std::vector<std::string>{"2"})) << "age 15 with vaccine 2";
    std::vector<std::string> labels;
    // The chips stand in a fixed order, ages before vaccines, which the taps by index further down
    // rely on.
    for (const auto& chip : view->m_ltFilterItems)
        labels.push_back(chip->GetComponentInChildren<engine::Text>(true)->text());
    EXPECT_EQ(labels, (std::vector<std::string>{"a10", "v2"}));

    // A chip's tap clears its filter; the last one brings the plain list back.
    Tap(view->m_ltFilterItems[0]->GetComponent<engine::Button>());
    // The tap clears the flag in the shared array, and a group with nothing chosen is left out of
    // the request instead of being sent empty.
    EXPECT_FALSE((*view->m_bFilter01)[0]);
    EXPECT_EQ(Pages().back(), R"(0 {"vaccines":"2"})");
    // Stops here if the chip was not removed, since the next line takes the first element.
    ASSERT_EQ(view->m_ltFilterItems.size(), 1u);
    Tap(view->m_ltFilterItems[0]->GetComponent<engine::Button>());
    EXPECT_EQ(Pages().back(), "0 {}");
    EXPECT_TRUE(view->m_ltFilterItems.empty());
    EXPECT_FALSE(toggle->On());
    EXPECT_TRUE(Shown(Marked(*view, "FilterItemAll")));
    EXPECT_EQ(Ids(view), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(ViewVaccineReviewTest, ChipsWrapToTheNextRowAndStayOnTheLast) {
    fake.SetRows(ReviewFake::NumberedRows(1));
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    engine::Object* layout = Marked(*view, "LayoutFilter");
    const float width = engine::RectTransform::Of(*layout)->rect().width;
    // Choosing every option gives 13 chips, enough to need more than one row.
    view->m_bFilter01->fill(true);
    view->m_bFilter02->fill(true);
    view->UpdateFilter();
    Settle(view);
    // Replays the rule: a chip goes to the next row when it would pass the width.
    std::vector<size_t> expected;
    float x = ViewVaccineReview::kChipStartX;
    // Counts from 1 because the layout's first child is not a chip row; the sibling index of a
    // chip's parent is compared with this number.
    size_t row = 1;
    for (const auto& chip : view->m_ltFilterItems) {
        const float w = chip->GetComponentInChildren<engine::Text>(true)->preferredWidth() +
                        ViewVaccineReview::kChipPadding;
        // A chip that ends exactly at the edge stays. As an example, with start 0, gap 10 and
        // width 100, two chips of 45 fit: x is 55 after the first, and 55 + 45 is not above 100. A
        // third starts a new row. The gap is added after the test, so a trailing gap does not
        // cause a wrap.
        if (x + w > width) {
            ++row;
            x = ViewVaccineReview::kChipStartX;
        }
        x += w + ViewVaccineReview::kChipGap;
        expected.push_back(row);
    }
    ASSERT_EQ(expected.size(), 13u);
    // If all chips fitted in one row, the comparison below would pass without testing the wrap at
    // all.
    ASSERT_GT(expected.back(), 1u) << "the fixture must wrap";
    std::vector<size_t> rows;
    for (const auto& chip : view->m_ltFilterItems) rows.push_back(chip->parent()->GetSiblingIndex());
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(layout->GetChild(expected.back())->activeSelf());
    // The next row exists only if the layout has one to spare; an unused row must be switched off.
    if (expected.back() + 1 < layout->childCount()) {
        EXPECT_FALSE(layout->GetChild(expected.back() + 1)->activeSelf());
    }

    // With only two chip rows the rest stay on the second, and the shortage is logged once.
    for (size_t i = layout->childCount(); i-- > 3;) engine::Object::Destroy(layout->GetChild(i));
    // The destroyed rows leave the layout with the frame, so the children are counted after it.
    // Three remain: the first child and two chip rows.
    world.engine.StepFrame();
    ASSERT_EQ(layout->childCount(), 3u);
    engine::LogCapture log;
    view->UpdateFilter();
    // The second call runs into the same shortage, which shows that the message is logged once and
    // not on each layout.
    view->UpdateFilter();
    Settle(view);
    for (const auto& chip : view->m_ltFilterItems) EXPECT_LE(chip->parent()->GetSiblingIndex(), 2);
    EXPECT_EQ(log.Count("no chip row left"), 1);
}

TEST_F(ViewVaccineReviewTest, TheReviewCallsOfTheBoard) {
    fake.SetRows(ReviewFake::NumberedRows(2));
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    (*view->m_bFilter01)[0] = true;
    (*view->m_bFilter01)[2] = true;
    (*view->m_bFilter02)[1] = true;
    view->UpdateFilter();
    Settle(view);
    // Several choices in one group are joined with commas: indexes 0 and 2 become 10,30. Row 2,
    // age 15 with vaccine 2, is the one that passes both groups.
    EXPECT_EQ(Pages(), (std::vector<std::string>{"0 {}", R"(0 {"ages":"10,30","vaccines":"2"})"}));
    ASSERT_EQ(Rows(view).size(), 1u);
    // Adds a like to the recorded calls, so the loop checks more than list requests.
    Heart(*Rows(view)[0]);
    for (const test::ApiCall& call : server.Calls()) {
        // Looks for the unbroken text VaccineReview. That takes in the list and like calls;
        // GetVaccineBestReviewList_V2 has Best in between and is passed over.
        if (call.function.find("VaccineReview") == std::string::npos) continue;
        SCOPED_TRACE(call.function);
        EXPECT_TRUE(call.encrypted);
        for (const char* common : {"pt", "app_ver", "api_ver"}) EXPECT_FALSE(call.Field(common)) << common;
    }
}

TEST_F(ViewVaccineReviewTest, TheHeartChoosesLikeOrUnlikeAndTheReplyUpdatesTheRow) {
    fake.SetRows(ReviewFake::NumberedRows(3));
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    HScrollItem* row = RowOfId(view, "2");
    ASSERT_NE(row, nullptr);
    // A like changes the one card's likes: no card is filled again, no row made or asked for.
    const auto fills = [&] {
        // Reads the fill counter of each card. Cards without the component are left out, so the
        // result can be shorter than the list.
        std::vector<int> out;
        for (const auto& item : view->m_ltListItems)
            if (const auto* loads = item->object().GetComponent<review::ReviewCardLoads>())
                out.push_back(loads->fill);
        return out;
    };
    const std::vector<int> fillsBefore = fills();
    const size_t pagesBefore = server.Calls("GetVaccineReviewList_V2").size();
    Heart(*row);
    EXPECT_EQ(Likes(),
              (std::vector<std::string>{R"(LikeVaccineReview_V2 {"review_id":"2","user_sn":"77"})"}));
    EXPECT_EQ(fills(), fillsBefore);
    // Makes the comparison above count: two empty lists would also have been equal.
    EXPECT_EQ(fillsBefore.size(), 3u);
    EXPECT_EQ(server.Calls("GetVaccineReviewList_V2").size(), pagesBefore);
    EXPECT_EQ(TextOf(*RowOfId(view, "1"), "TextHeart"), "LIKES0");
    EXPECT_EQ(TextOf(*row, "TextHeart"), "LIKES1");
    EXPECT_EQ(review::HeartPicture(*row), review::kHeartOn);
    // The row node changes along with the card. The next tap has to find the user in the list of
    // likes in order to choose unlike.
    EXPECT_EQ(review::Text(*view->m_ltReview[1], "like_data"), R"(["77"])");
    Heart(*row);
    EXPECT_EQ(Likes().back(), R"(UnlikeVaccineReview_V2 {"review_id":"2","user_sn":"77"})");
    EXPECT_EQ(TextOf(*row, "TextHeart"), "LIKES0");
    EXPECT_EQ(review::HeartPicture(*row), review::kHeartOff);

    // A refusal changes nothing; extra members of a reply are copied onto the row.
    server.Override("LikeVaccineReview_V2",
                    test::ScriptedReply{.body = R"(<response>{"rc":"0"}</response>)"});
    // The row is not liked at this point, so the tap sends a like and meets the refusal. The card
    // must not show a like the server did not accept.
    Heart(*row);
    EXPECT_EQ(TextOf(*row, "TextHeart"), "LIKES0");
    EXPECT_EQ(review::HeartPicture(*row), review::kHeartOff);
    server.Override("LikeVaccineReview_V2",
                    test::ScriptedReply{.body = R"(<response>{"rc":"1","data":{"like_cnt":"9",)"
                                                R"("like_data":"[77]","rank":"3"}}</response>)"});
    // Still not liked after the refusal, so this is a like again. The count shown is the server's
    // 9, not the old count plus one, and the user number comes as a bare 77 instead of a quoted
    // one.
    Heart(*row);
    EXPECT_EQ(TextOf(*row, "TextHeart"), "LIKES9");
    EXPECT_EQ(review::Text(*view->m_ltReview[1], "rank"), "3");
}

TEST_F(ViewVaccineReviewTest, ALikeOnEitherCardUpdatesBoth) {
    fake.SetRows(ReviewFake::NumberedRows(3));
    // The order given here is the order of the pager: review 3 is the first best row, while in the
    // list it is the third.
    fake.SetBest({"3", "2"});
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    HDicMark* best = BestCard(view, "3");
    HScrollItem* row = RowOfId(view, "3");
    ASSERT_TRUE(best && row);
    Heart(*best);
    // The best card shows the bare count, the list card puts LIKES before it.
    EXPECT_EQ(TextOf(*best, "TextHeart"), "1");
    EXPECT_EQ(TextOf(*row, "TextHeart"), "LIKES1") << "the list row of the same review";
    EXPECT_EQ(review::HeartPicture(*row), review::kHeartOn);
    EXPECT_EQ(review::Text(*view->m_ltReview[2], "like_cnt"), "1");
    // The list card has taken over the like made on the best card, so this tap sends an unlike and
    // both counts return to 0.
    Heart(*row);
    EXPECT_EQ(TextOf(*best, "TextHeart"), "0") << "and the other way round";
    EXPECT_EQ(review::HeartPicture(*best), review::kHeartOff);
    EXPECT_EQ(review::Text(*view->m_ltBest[0], "like_cnt"), "0");
}

TEST_F(ViewVaccineReviewTest, ARowWithoutIdIsShownButNotIndexed) {
    std::vector<ReviewFake::Row> rows = ReviewFake::NumberedRows(2);
    // Without an id there is nothing to index the card by, yet the row still gets its card, so the
    // index ends up one shorter than the list.
    rows[0].erase("_id");
    fake.SetRows(rows);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Rows(view).size(), 2u);
    EXPECT_EQ(view->m_dicListItems.size(), 1u);
    EXPECT_EQ(TextOf(*Rows(view)[0], "TextInfo"), "Kim1|UNDER10|V1");
}

TEST_F(ViewVaccineReviewTest, ALikeAnsweredAfterTheBoardClosedChangesNothing) {
    fake.SetRows(ReviewFake::NumberedRows(1));
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    // Holding the shared pointer keeps the row alive after the board is gone, so it can still be
    // read at the end.
    review::RowPtr row = view->m_ltReview[0];
    server.Override("LikeVaccineReview_V2",
                    test::ScriptedReply{.body = R"(<response>{"rc":"1","data":{"like_cnt":"5"}}</response>)",
                                        .hold = true});
    // Presses directly, because Heart would wait for a reply that is being held back.
    Rows(view)[0]->Buttons["BtnHeart"]->Press();
    // The request must be at the server before the board closes; otherwise the late answer would
    // not be tested.
    ASSERT_TRUE(world.StepUntil([&] { return server.loopback().HeldCount() == 1; }));
    nav->PopView(view->ViewComponent.Get());
    world.engine.StepPasses(3);
    ASSERT_EQ(ViewVaccineReview::current(), nullptr);
    server.loopback().Release();
    // Gives the late answer its full chance to run. Without these steps the count would be 0
    // simply because nothing had been handled yet.
    world.engine.DrainWorkers();
    world.engine.StepPasses(6);
    EXPECT_EQ(review::Text(*row, "like_cnt"), "0");
}

// What a closed screen reports decides whether the list loads again. An update from the editor or
// a deletion from the user's own reviews or a list row's detail reloads it. An update from a
// detail only refreshes the card, and a deletion reported from a best card leaves the list as it
// is.
TEST_F(ViewVaccineReviewTest, FlagsOfTheScreensItOpened) {
    struct Case {
        const char* name;
        const char* screen;
        const char* flags;  // "U", "D" or "UD"
        const char* from;   // "write", "mine", "row" or "best"
        bool reload;
    };
    const Case cases[] = {
        {"editor updated", kEditor, "U", "write", true},
        {"editor left", kEditor, "", "write", false},
        {"my reviews changed and deleted", kMine, "UD", "mine", true},
        {"my reviews deleted", kMine, "D", "mine", true},
        {"detail of a row deleted", kDetail, "D", "row", true},
        {"detail of a row updated", kDetail, "U", "row", false},
        {"detail of a best card updated and deleted", kDetail, "UD", "best", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetRows(ReviewFake::NumberedRows(6));
        fake.SetPageMax(3);
        fake.SetBest({"1"});
        ViewVaccineReview* view = Open();
        ASSERT_NE(view, nullptr);
        // With two pages loaded a reload is easy to tell apart: it leaves 3 rows, an untouched
        // list has 6.
        More(view);
        const std::string flags = c.flags;
        // Plays the opened screen: writes the flags into its Params, then closes it. The flags go
        // first, as the view may be gone after Close.
        stubs.Add(*nav, c.screen, [flags](test::StubOpening& a_o) {
            if (HView* v = a_o.view.Get()) {
                if (flags.find('U') != std::string::npos) v->Params.SetBool("Updated", true);
                if (flags.find('D') != std::string::npos) v->Params.SetBool("Deleted", true);
            }
            a_o.Close();
        });
        const size_t before = Pages().size();
        const std::string from = c.from;
        // Stays null for the editor and the user's own reviews, which are not opened from a row,
        // so the checks on the passed node are skipped for them.
        review::RowPtr shared;
        if (from == "write") Tap(view->Buttons["BtnWrite"]);
        if (from == "mine") Tap(view->Buttons["BtnMyReview"]);
        if (from == "row") {
            shared = view->m_ltReview[0];
            Tap(RowOfId(view, "1")->Buttons["BtnDetail"]);
        }
        if (from == "best") {
            shared = view->m_ltBest[0];
            Tap(BestCard(view, "1")->Buttons["TextComment"]);
        }
        if (shared) {
            const review::RowPtr* passed = stubs.Last(kDetail)->lastBag.TryGet<review::RowPtr>("data");
            ASSERT_TRUE(passed);
            // Compares pointers: the detail gets the same node, so a change it makes is visible in
            // the board's row without being copied back.
            EXPECT_EQ(*passed, shared) << "the row node itself";
            // The detail changed the likes of the shared row.
            shared->SetChild("like_cnt", "4");
        }
        world.engine.StepPasses(4);
        Settle(view);
        const std::vector<std::string> pages = Pages();
        // Both sizes are unsigned, so a smaller count would turn the subtraction below into a huge
        // number.
        ASSERT_GE(pages.size(), before);
        EXPECT_EQ(pages.size() - before, c.reload ? 1u : 0u);
        if (c.reload) {
            EXPECT_EQ(pages.back(), "0 {}");
            EXPECT_EQ(Ids(view), (std::vector<std::string>{"1", "2", "3"}));
            More(view);
            EXPECT_EQ(Pages().back(), "1 {}") << "the more button asks for page 1 after a reload";
        } else {
            EXPECT_EQ(Ids(view).size(), 6u) << "the list keeps its rows";
        }
        // Holds for the best card too: its change to review 1 must also show on the list card with
        // that id.
        if (shared && !c.reload && flags.find('U') != std::string::npos) {
            EXPECT_EQ(TextOf(*RowOfId(view, "1"), "TextHeart"), "LIKES4");
        }
        nav->PopView(view->ViewComponent.Get());
        world.engine.StepPasses(3);
        // Clears the reaction, so the next case starts without the flags of this one.
        stubs.SetReaction(c.screen, {});
    }
}

TEST_F(ViewVaccineReviewTest, TheServerRefusesAnotherUsersDelete) {
    fake.SetRows(ReviewFake::NumberedRows(2));
    ReviewFake::Row own = ReviewFake::NumberedRows(1)[0];
    own["_id"] = "9";
    // Gives row 9 to the signed-in user; the two numbered rows belong to others.
    own["user_sn"] = std::to_string(kUserNo);
    std::vector<ReviewFake::Row> rows = fake.Rows();
    rows.push_back(own);
    fake.SetRows(rows);
    struct Case {
        const char* id;
        const char* rc;
    };
    // The order matters. Row 1 is refused as another user's, row 9 is deleted, and the second try
    // for row 9 fails because it no longer exists.
    for (const Case& c : {Case{"1", "-1"}, Case{"9", "1"}, Case{"9", "-1"}}) {
        const std::string reply = Run([&](ApiManager::StringCallback a_cb) {
            engine::Spawn(api().DeleteVaccineReview(std::string(R"({"review_id":")") + c.id + "\"}"),
                          std::function<void(std::string)>(a_cb));
        });
        EXPECT_NE(reply.find(std::string(R"("rc":")") + c.rc + "\""), std::string::npos)
            << c.id << " " << reply;
    }
    EXPECT_EQ(fake.Rows().size(), 2u) << "only the user's own went";
}

}  // namespace

// An empty list alone does not say why it is empty: no rows with a good reply is Empty, a refusal
// or an empty body is Offline, and rows on screen mean Hidden.
TEST_F(ViewVaccineReviewTest, ABoardWithoutReviewsSaysWhetherNoneCameOrTheyCouldNotLoad) {
    using State = ListStateMessage::State;
    const auto state = [](ViewVaccineReview* a_view) {
        HScrollRect* list = a_view->m_scrollRect.Get();
        // Passes null on when the list is gone, so the helper itself does not dereference it.
        return ListStateMessage::StateOf(list ? &list->object() : nullptr);
    };
    const struct {
        const char* name;
        int rows;
        // A null pointer and an empty string differ: the first leaves the fake in charge, the
        // second scripts a reply without a body.
        const char* reply;  // none: the fake answers
        State state;
    } cases[] = {
        {"reviews", 3, nullptr, State::Hidden},
        {"none", 0, nullptr, State::Empty},
        {"a refusal", 3, R"(<response>{"rc":"-1"}</response>)", State::Offline},
        {"no reply", 3, "", State::Offline},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake.SetRows(ReviewFake::NumberedRows(c.rows));
        // Removes the scripted reply of the case before. It has to come before the Override, as
        // Install puts the fake's own answers back.
        fake.Install(server);
        if (c.reply) server.Override("GetVaccineReviewList_V2", test::ScriptedReply{.body = c.reply});
        ViewVaccineReview* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(state(view), c.state);
        nav->PopView(view->ViewComponent.Get());
        ui.StepFrames(3);
    }
    // A failed later page leaves the rows it shows, and no sentence over them.
    fake.Install(server);
    fake.SetRows(ReviewFake::NumberedRows(6));
    fake.SetPageMax(3);
    ViewVaccineReview* view = Open();
    ASSERT_NE(view, nullptr);
    server.Override("GetVaccineReviewList_V2", test::ScriptedReply{.body = ""});
    More(view);
    // The last request failed, yet the first 3 rows are still shown, so the message must stay
    // away.
    EXPECT_EQ(state(view), State::Hidden);
}
