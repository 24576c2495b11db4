/*
 * Measures the review board's slowest frames against a fake server on the loopback: once for a
 * page of long comments, once for paging through a long list with likes in between. Board owns the
 * server, the fake, the engine and Navigation, and its FramesUntil steps frames until a condition
 * holds while it keeps the longest one. Each round resets the process-wide models, builds a fresh
 * Board inside a block, and resets AppData once that block has destroyed it. Setup and teardown
 * run with the timing paused.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "features/vaccine/review/VaccineReviewCard.h"
#include "features/vaccine/review/ViewVaccineReview.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"
#include "platform/engine/ui/Button.h"
#include "tests/support/AppServer.h"
#include "tests/support/AppServerReviews.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/PacedFrame.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a_from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a_from).count();
}

std::vector<test::ReviewFake::Row> LongRows(int a_n) {
    std::vector<test::ReviewFake::Row> rows = test::ReviewFake::NumberedRows(a_n);
    std::string memo;
    // The sentence has 63 characters with its trailing space, so each comment is 2520 characters
    // long.
    for (int i = 0; i < 40; ++i) memo += "The arm was sore for a day and the fever went down by evening. ";
    for (auto& row : rows) row["memo"] = memo;
    return rows;
}

// The board on the packaged screen against the loopback fake, drawn every frame, for member 77.
struct Board {
    // The model's user and the fake's session must carry the same id, key and number. Both are set
    // before Navigation is created, so the first request of the board already finds them.
    explicit Board(std::vector<test::ReviewFake::Row> a_rows, int a_nPageMax)
        : server(world.server), config(server) {
        world.fake().ints["LANGUAGE_TYPE"] = 0;
        UserData& user = AppData::current().user;
        user.UserNo = 77;
        user.UserID = "mina";
        user.SessionKey = "sess-77";
        fake.SetRows(std::move(a_rows));
        fake.SetPageMax(a_nPageMax);
        fake.AddSession("mina", "sess-77", 77);
        fake.Install(server);
        ui.SetScreenSize(1080, 1920);
        engine::InstallPackagedSpriteLoader(world.engine.te().engine());
        world.engine.te().engine().Extension<engine::RenderSystem>();
        nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
    }
    // Steps frames until the condition holds, keeping the longest frame.
    void FramesUntil(const std::function<bool()>& a_done) {
        // Replies come from the loopback server's threads in real time; the wait between frames is not
        // counted, nor the wait that keeps a frame to its virtual length while a request is in flight.
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // The condition is tested before each frame, so one that already holds costs no frame. On
        // the deadline the method returns without a sign, and callers have to check for themselves
        // what was reached.
        while (!a_done() && Clock::now() < deadline) {
            const auto start = Clock::now();
            world.engine.StepFrame();
            // Example: a step of 20 ms that spent 12 ms in the pacing wait counts as 8 ms.
            longest = std::max(longest, Ms(start) - test::LastPacingWaitMs());
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // The order of these members matters: server is built from world.server and config from
    // server, and destruction runs the other way round.
    test::NetworkWorld world;
    test::AppServer server;
    test::ScopedAppServerConfig config;
    test::ReviewFake fake;
    test::UiDriver ui{world.engine.te()};
    Navigation* nav = nullptr;
    double longest = 0;
};

// Has to run before a Board is built, because Board's constructor writes the user into AppData and
// a later reset would wipe the login.
void ResetModel() {
    DataManager::ResetForTests();
    Config::Init();
    Language::ResetForTests();
    Locale::ResetForTests();
    AppData::ResetForTests();
}

// A page of 50 list cards with long comments arriving on the board (target: no frame over 16 ms); reports
// the fill time of one card, ellipsis measuring included.
void BM_Fill50ListCards(benchmark::State& state) {
    double perCard = 0;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetModel();
        {
            // The page maximum equals the row count, so one answer brings the whole list.
            Board board(LongRows(50), 50);
            board.nav->PushView("ViewVaccineReview");
            board.world.engine.StepFrame();
            ViewVaccineReview* view = ViewVaccineReview::current();
            if (!view) {
                state.SkipWithError("the board did not open");
                break;
            }
            // The page is answered before the frames are counted, so that a loaded machine cannot run the
            // client's time limit out on the virtual clock.
            auto& loopback = board.server.loopback();
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            // Waits for at least two requests and for a reply to each request received. No frame
            // is stepped meanwhile, so the virtual clock stands still and the board has not yet
            // built its cards.
            while ((loopback.RequestCount() < 2 || loopback.RepliesSent() < loopback.RequestCount()) &&
                   Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            state.ResumeTiming();
            board.FramesUntil([&] { return !view->m_bRequestingList && view->m_ltListItems.size() == 50; });
            state.PauseTiming();
            // Reached by the time limit as well as by the condition, so the size is checked again;
            // the message tells a request still running from an answer with too few rows.
            if (view->m_ltListItems.size() != 50u) {
                state.SkipWithError(
                    ("the page did not arrive: " + std::to_string(view->m_ltListItems.size()) +
                     (view->m_bRequestingList ? " requesting" : "") + " calls " +
                     std::to_string(board.server.Calls("GetVaccineReviewList_V2").size()))
                        .c_str());
                break;
            }
            longest = std::max(longest, board.longest);
            // The card filler alone, on the 50 rows the board made.
            const auto start = Clock::now();
            // Fills cards that are already filled once more, so this measures FillCard without the
            // making of the rows. A row that is gone is passed over.
            for (int i = 0; i < 50; ++i) {
                HScrollItem* row = view->m_ltListItems[static_cast<size_t>(i)].Get();
                if (row)
                    review::FillCard(*row, *view->m_ltReview[i], review::CardKind::ListRow,
                                     view->m_vaccineDataByID, {});
            }
            perCard = Ms(start) / 50;
        }
        AppData::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["fill_ms_per_card"] = perCard;
}
BENCHMARK(BM_Fill50ListCards)->Unit(benchmark::kMillisecond)->Iterations(1);

// 300 rows paged 20 at a time with the more button, a like on a row of every page (target: no frame over
// 16 ms).
void BM_Page300RowsWithLikes(benchmark::State& state) {
    double longest = 0, pageLongest = 0, likeLongest = 0;
    size_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetModel();
        {
            Board board(test::ReviewFake::NumberedRows(300), 20);
            board.nav->PushView("ViewVaccineReview");
            board.world.engine.StepFrame();
            ViewVaccineReview* view = ViewVaccineReview::current();
            if (!view) {
                state.SkipWithError("the board did not open");
                break;
            }
            // The first page comes in through the world's own stepping, which leaves it out of the
            // longest frame.
            board.world.StepUntil([&] { return !view->m_bRequestingList && view->m_nPageIndex == 0; });
            state.ResumeTiming();
            // Page 0 is already there, so 14 presses of 20 rows each bring the list to 300.
            for (int page = 1; page < 15; ++page) {
                view->OnBtnMore();
                board.FramesUntil([&] { return !view->m_bRequestingList; });
                pageLongest = std::max(pageLongest, board.longest);
                board.longest = 0;
                // Taken before the press, so that the wait below sees this like and not one from
                // an earlier page.
                const size_t likes = board.server.Calls("LikeVaccineReview_V2").size();
                if (HScrollItem* row = view->m_ltListItems.back().Get()) row->Buttons["BtnHeart"]->Press();
                board.FramesUntil([&] {
                    // The call must have arrived and every reply must be out; the call alone would
                    // end the wait before the answer was sent.
                    return board.server.Calls("LikeVaccineReview_V2").size() > likes &&
                           board.server.loopback().RepliesSent() >= board.server.loopback().RequestCount();
                });
                int frames = 0;
                // The counter rises in the test before each frame, so exactly three frames run.
                // They give the board time to take in the reply to the like.
                board.FramesUntil([&] { return ++frames > 3; });
            }
            state.PauseTiming();
            likeLongest = std::max(likeLongest, board.longest);
            longest = std::max(pageLongest, likeLongest);
            // Copied out because the view does not outlive the block, while the check comes after
            // it.
            shown = view->m_ltListItems.size();
        }
        AppData::ResetForTests();
        if (shown != 300u) {
            state.SkipWithError(("not every row was shown: " + std::to_string(shown)).c_str());
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_frame_ms"] = longest;
    state.counters["page_frame_ms"] = pageLongest;
    state.counters["like_frame_ms"] = likeLongest;
}
BENCHMARK(BM_Page300RowsWithLikes)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
