/*
 * Measures how many frames a vaccination popup needs to bind a long type list, and how long the
 * slowest of them takes. World swaps the packaged type array for a longer one through the text
 * loader, then builds the database, the record and Navigation. Each round pushes the popup, steps
 * frames until its row count reaches the list length, and pops it again untimed. The run fails if
 * the rows do not come or if they take more frames than the bound.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/vaccine/PopupVaccination.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/PackagedText.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "platform/engine/Resources.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTypes = 40;
constexpr int kFrameBound = 5;

// The packaged texts and templates with a type list of 40 rows (the packaged types in turn), and a child
// with a vaccination record of every packaged type.
struct World {
    test::DispatcherEngine de;
    HKeyValueDataNode::Ptr record;
    World() {
        DataManager::ResetForTests();
        AppData::ResetForTests();
        std::string items;
        // The twelve keys repeat: 40 items are three full turns and four more, so the first four
        // keys appear four times and the other eight three times.
        for (int i = 0; i < kTypes; ++i) {
            static const char* const kKeys[] = {"vacc_BCG", "vacc_HepB", "vacc_DTaP", "vacc_IPV",
                                                "vacc_Hib", "vacc_PCV",  "vacc_RV",   "vacc_MMR",
                                                "vacc_VAR", "vacc_HepA", "vacc_JE",   "vacc_IIV"};
            items += std::string("<item>") + kKeys[i % 12] + "</item>";
        }
        const std::string arrays = "<resources><string-array name=\"arrVaccinationText_us\">" + items +
                                   "</string-array></resources>";
        // The loader outlives this constructor, so it owns its own copy of the array text and its
        // own Resources. Only the path String/array is replaced; other paths still read the
        // packaged files. It is set before Language and Arrays are reset, so that what they load
        // afterwards comes through it.
        PackagedText::SetLoader([arrays,
                                 resources = engine::Resources(test::TestEngine::SourceFolder() /
                                                               "resources")](std::string_view a_path) {
            return a_path == "String/array" ? std::optional<std::string>(arrays) : resources.LoadText(a_path);
        });
        Language::ResetForTests();
        Arrays::ResetForTests();
        AppData& model = AppData::current();
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        model.dbFever->FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01","weight":"12.5",)"
                                          R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})");
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        // The record is handed to the popup as a parameter and is not written to the database
        // here.
        record = model.dbFever->NewMDDataItem(4);
        record->SetChild("data_1", "5");
        record->SetChild("data_2", "1_2_3_4_5_6_7_8_9_10_11_12");
        record->SetChild("data_3", "999_3_6_888");
        record->SetChild("memo", "memo");
        record->SetChild("date", "2026-12-01 09:00:00");
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepPasses(2);
    }
    // The views go before the loader and the models they were built on. Language and Arrays are
    // reset after the loader is removed, so the 40-row list does not carry over into the next
    // benchmark.
    ~World() {
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        PackagedText::SetLoader({});
        AppData::ResetForTests();
        DataManager::ResetForTests();
        Language::ResetForTests();
        Arrays::ResetForTests();
    }
};

size_t BoundRows(const PopupVaccination& a_popup) { return a_popup.rows().size(); }

}  // namespace

// From the push of an existing record to every one of its 40 type rows bound: the frames it takes (at most
// five) and the longest of them.
static void BM_OpenExistingVaccination40Types(benchmark::State& a_state) {
    World w;
    double longest = 0;
    int frames = 0;
    for (auto _ : a_state) {
        const Clock::time_point start = Clock::now();
        HPopup* popup = Navigation::current()->PushPopup("PopupVaccination",
                                                         HParams::Create().Set("DataItem", w.record), true);
        // Null when the popup did not open; the loop is then skipped and the check below reports
        // it.
        PopupVaccination* script = popup ? popup->object().GetComponent<PopupVaccination>() : nullptr;
        int frame = 0;
        // Up to ten frames are allowed, twice the bound, so that a list that binds too slowly can
        // be told from one that does not bind. Rows already bound by the push itself cost no
        // frame.
        while (script && BoundRows(*script) < kTypes && frame < 2 * kFrameBound) {
            const Clock::time_point before = Clock::now();
            w.de.StepFrame();
            longest =
                std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
            ++frame;
        }
        // Covers the push as well as the frames, while longest looks at the stepped frames alone.
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        frames = std::max(frames, frame);
        // The comparison is exact: more than 40 rows fail just as fewer do.
        if (!script || BoundRows(*script) != kTypes) {
            a_state.SkipWithError(script ? "the rows were not bound" : "the popup did not open");
            return;
        }
        a_state.PauseTiming();
        Navigation::current()->PopPopup(popup);
        w.de.StepPasses(2);
        a_state.ResumeTiming();
    }
    a_state.counters["frames_max"] = frames;
    a_state.counters["frame_ms_max"] = longest;
    // Judged on the worst round, so a single opening that took six frames fails the run.
    if (frames > kFrameBound) a_state.SkipWithError("more than five frames to bind every row");
}
BENCHMARK(BM_OpenExistingVaccination40Types)->UseManualTime()->Unit(benchmark::kMillisecond);
