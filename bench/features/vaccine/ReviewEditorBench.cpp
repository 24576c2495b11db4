/*
 * Measures the frames and the time it takes to add two large photos to a vaccine review and to
 * send it off. Each round starts the whole application anew with a logged-in member, a child and a
 * stored dose, then opens the editor over the main screen with the timing paused. Two phases
 * follow: the photos are added one after another, then Done runs until the editor has closed and
 * the main screen has refreshed. Both phases step frames through one lambda, which keeps the
 * longest frame of the phase and of the whole run.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/home/ViewMain.h"
#include "features/vaccine/review/ViewVaccineInputReview.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/widgets/HDicMark.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/phone/media/MediaPicker.h"
#include "tests/support/AppServerReviews.h"
#include "tests/support/TempDir.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a_from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - a_from).count();
}

// A camera-sized JPEG: a gradient, so that it does not compress to nothing.
std::string Photo(const std::filesystem::path& a_folder, const std::string& a_strName) {
    auto texture = engine::Texture2D::Create(4000, 3000, engine::TextureFormat::RGB24);
    for (int y = 0; y < 3000; ++y)
        for (int x = 0; x < 4000; ++x)
            texture->SetPixel(x, y, engine::Color{x / 4000.f, y / 3000.f, 0.5f, 1});
    texture->Apply();
    const std::vector<uint8_t> jpeg = texture->EncodeToJpg(90);
    const std::filesystem::path path = a_folder / a_strName;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before its path is handed out.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    return path.string();
}

// A review with two 4000 x 3000 photos in the application: each photo's JPEG copy and thumbnail, then
// Done with its four uploads to the loopback file server, the write and the refresh of the main screen below
// (target: no frame over 16 ms).
void BM_ReviewWithTwoCameraPhotos(benchmark::State& state) {
    double longest = 0, prepare = 0, write = 0, longestPrepare = 0, longestWrite = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the world, so the picture files are removed only after the application
        // that reads them is gone.
        test::TempDir gallery;
        const std::vector<std::string> photos = {Photo(gallery.Path(), "a.jpg"),
                                                 Photo(gallery.Path(), "b.jpg")};
        test::AppWorld world;
        test::ReviewFake fake;
        // The login is stored before Start, so that the application comes up with a member already
        // signed in.
        world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
        fake.Install(world.server);
        // The main screen started, as it has before a parent can open an editor over it: an editor pushed
        // sooner would have the main screen's first start in the frame it closes.
        if (!world.Start() || !world.StepUntil([&] {
                const ViewMain* main = ViewMain::current();
                return world.TopView() == "ViewMain" && main && main->m_bInitProc;
            })) {
            state.SkipWithError("the application did not start");
            break;
        }
        AppData& model = AppData::current();
        // The key is read back from the model after the start, so the fake and the file server
        // accept whatever key the application really holds for member 12.
        fake.AddSession(model.user.UserID, model.user.SessionKey, 12);
        world.server.SetSession(12, model.user.SessionKey);
        world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "1990-03-01"}, {"weight", "60"}});
        // The child was seeded after the start, so the cache has to be read again before number 5
        // can be selected.
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(5);
        HKeyValueDataNode::Ptr dose = model.dbFever->NewMDDataItem(104);
        for (const auto& [k, v] :
             std::vector<std::pair<std::string, std::string>>{{"baby_id", "5"},
                                                              {"date", "2021-08-01 10:00:00"},
                                                              {"data_1", "2021-08-01"},
                                                              {"data_2", "1"},
                                                              {"data_3", "1"},
                                                              {"data_4", "1"}})
            dose->SetChild(k, v);
        // The dose is stored before the editor is pushed, so it is already in the diary when the
        // editor opens.
        model.dbFever->UpdateMDDataItem(*dose);
        Navigation::current()->PushView("ViewVaccineInputReview");
        world.StepUntil([] { return ViewVaccineInputReview::current() != nullptr; });
        world.StepFrames(3);
        ViewVaccineInputReview* view = ViewVaccineInputReview::current();
        if (!view) {
            state.SkipWithError("the editor did not open");
            break;
        }
        // A review needs some content of its own besides the photos: one pain choice and a short
        // memo.
        view->DicMarks["ToggleButtonSelectorPain"]->toggleButtonSelector()->Select(1, true);
        view->InputFields["InputFieldMemo"]->SetText("A sore arm for a day.");
        // The longest frame of one phase of this iteration.
        const auto frames = [&](const std::function<bool()>& a_done) {
            double phase = 0;
            const auto deadline = Clock::now() + std::chrono::seconds(120);
            while (!a_done() && Clock::now() < deadline) {
                world.StepFrame();
                // The frame itself: with an upload in flight the world sleeps after it as long as it lasted.
                phase = std::max(phase, world.LastFrameMs());
            }
            longest = std::max(longest, phase);
            return phase;
        };
        state.ResumeTiming();

        const auto preparing = Clock::now();
        for (const std::string& path : photos) {
            const int before = view->m_photos.Count();
            // The gallery's answer is laid ready before the button is pressed, since the press
            // asks the picker for a photo.
            phone::MediaPicker::Of(world.engine()).ScriptGalleryAnswer(path);
            view->m_photos.OnBtnAddFile();
            // Waiting for the count to rise by one keeps the photos apart: the second is picked
            // only when the first is in the list, so their work does not fall into the same
            // frames.
            longestPrepare =
                std::max(longestPrepare, frames([&] { return view->m_photos.Count() == before + 1; }));
        }
        prepare += Ms(preparing);
        const auto writing = Clock::now();
        const ViewMain* main = ViewMain::current();
        // The counts are taken before Done. Refreshes that ran earlier, for instance at the start,
        // would otherwise pass for the one that follows the closing of the editor.
        const int fever = main ? main->feverRefreshes() : 0;
        const int reducer = main ? main->reducerRefreshes() : 0;
        view->OnBtnDone();
        // Up to the end of the main screen's refresh once it shows again.
        longestWrite = std::max(longestWrite, frames([&] {
                                    const ViewMain* m = ViewMain::current();
                                    // The editor must be gone, both counters must have risen and
                                    // no refresh may still run. A risen counter alone would not
                                    // do, as it is checked together with refreshes still in
                                    // progress.
                                    return ViewVaccineInputReview::current() == nullptr && m &&
                                           m->feverRefreshes() > fever && m->reducerRefreshes() > reducer &&
                                           m->refreshesRunning() == 0;
                                }));
        // This is wall time, so it includes the sleeps between frames that the longest frame
        // leaves out.
        write += Ms(writing);
        // Catches a wait that ended on the time limit with the editor still open; the next check
        // does the same for a refresh that is still running.
        if (ViewVaccineInputReview::current()) state.SkipWithError("the review was not written");
        if (ViewMain::current() && ViewMain::current()->refreshesRunning() > 0)
            state.SkipWithError("the main screen did not refresh");
    }
    // At least one, so that a run broken off in its first round does not divide by zero. The two
    // sums become averages per round, while the frame counters stay maxima over all rounds.
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["longest_frame_ms"] = longest;
    state.counters["longest_frame_preparing_ms"] = longestPrepare;
    state.counters["longest_frame_writing_ms"] = longestWrite;
    state.counters["two_photos_prepared_ms"] = prepare / n;
    state.counters["four_uploads_and_write_ms"] = write / n;
}
BENCHMARK(BM_ReviewWithTwoCameraPhotos)->Unit(benchmark::kMillisecond)->Iterations(bench::FixedCount(3));

}  // namespace
