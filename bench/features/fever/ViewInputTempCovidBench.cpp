/*
 * Measures the opening of the temperature screen in its questionnaire form, with long symptom and
 * country lists. SeedLists puts both lists into the model as JSON, and one record of the day
 * before is added to the diary. Each iteration then empties the two derived caches, pushes the
 * view, steps frames until it reports itself initialised and pops it, so every push pays for
 * building the lists anew.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/features/fever/FeverDiaryWorld.h"
#include "features/fever/CovidQuestionnaire.h"
#include "features/fever/ViewInputTemp.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"
#include "framework/ui/screens/TemplateInstance.h"

using namespace vesko;
using namespace vesko::bench;

namespace {

constexpr int kSymptoms = 40;
constexpr int kCountries = 250;

void SeedLists(AppData& a_model) {
    std::string symptoms;
    for (int i = 0; i < kSymptoms; ++i) {
        // The first three symptoms get the fixed ids 101, 108 and 301, the others 400 + i, so 403
        // to 439; no id occurs twice.
        const std::string id = i == 0 ? "101" : i == 1 ? "108" : i == 2 ? "301" : std::to_string(400 + i);
        // Levels run 1, 2, 3 in turn, and LMAX always equals the number of L texts written below:
        // i = 1 gives id 108, LMAX 2, L1_EN and L2_EN.
        const int levels = i % 3 + 1;
        symptoms += std::string(i ? "," : "") + R"({"ID":")" + id + R"(","LMAX":")" + std::to_string(levels) +
                    R"(","GROUP":")" + std::to_string(i % 3 + 1) + R"(","NAME_EN":"Symptom )" + id +
                    R"(","NAME_KO":"증상 )" + id + "\"";
        for (int l = 1; l <= levels; ++l)
            symptoms += ",\"L" + std::to_string(l) + "_EN\":\"level " + std::to_string(l) + "\"";
        symptoms += "}";
    }
    a_model.Data.Set("COVID19", HKeyValueData::FromJsonString(R"({"SYMPTOM_LIST":[)" + symptoms + "]}"));
    std::string countries;
    // The two multipliers share no factor with 250, so each name number from 0 to 249 occurs
    // exactly once but out of order: for i = 0, 1, 2 the English names carry 0, 169, 88 and the
    // Korean ones 0, 229, 208, while the IDs rise from 1.
    for (int i = 0; i < kCountries; ++i)
        countries += std::string(i ? "," : "") + R"({"ID":")" + std::to_string(i + 1) + R"(","LOCALE":"c)" +
                     std::to_string(i) + R"(","NAME_EN":"Country )" +
                     std::to_string((i * 7919) % kCountries) + R"(","NAME_KO":"나라 )" +
                     std::to_string((i * 104729) % kCountries) + "\"}";
    a_model.Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"COUNTRY":[)" + countries + "]}"));
}

}  // namespace

// Pushing "ViewInputTemp_QV" for a new reading on the 20,000-record diary with 40 symptoms and 250 countries,
// both caches empty, and a daily record of yesterday to carry over, until the questionnaire is built.
// Target: under 16 ms.
static void BM_PushViewInputTempQV(benchmark::State& a_state) {
    World w;
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    AppData& model = AppData::current();
    SeedLists(model);
    // The ids 101, 301 and 405 in data_6 all exist in the seeded symptom list, at i = 0, 2 and 5.
    model.dbFever->FromMDDataString(
        R"({"_id":"-900","baby_id":"7","type":"102","date":")" + HString::ToDateTimeToA(kNow.AddDays(-1)) +
        R"(","last_update_de":")" + HString::ToDateTimeToA(kNow.AddDays(-1)) +
        R"(","data_1":"1","data_2":"2026-12-15","data_3":"1","data_4":"3,77,120","data_5":"2026-12-12",)"
        R"("data_6":"101-3-Y,301-2,405-1","data_7":"1"})");
    // The template by its place in the list: a lookup by name would first try, on every push, the templates
    // of other features listed before it, which this program does not link.
    Navigation& nav = *Navigation::current();
    // Stays -1 when no template matches; the first match ends the search.
    int index = -1;
    for (size_t i = 0; i < nav.ChildViews.size() && index < 0; ++i)
        if (TemplateRootName(nav.ChildViews[i]) == ViewInputTemp::QV_NAME) index = static_cast<int>(i);
    for (auto _ : a_state) {
        a_state.PauseTiming();
        model.DataCache.Set(CovidQuestionnaire::SYMPTOM_CACHE, HKeyValueData());
        model.DataCache.Set(CovidQuestionnaire::COUNTRY_CACHE, HKeyValueData());
        a_state.ResumeTiming();
        // The stopwatch starts after the caches are emptied, because pausing the benchmark's timer
        // has no effect on a manually set time.
        const Clock::time_point start = Clock::now();
        HView* view = nav.PushView(index);
        ViewInputTemp* screen = view ? view->object().GetComponent<ViewInputTemp>() : nullptr;
        for (int frame = 0; frame < 10 && screen && !screen->initialised(); ++frame) w.de.StepFrame();
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // A screen that initialised with short lists would give a flattering figure, so both item
        // counts must match the seeded ones.
        if (!screen || !screen->initialised() || screen->m_ltSymptomToggleItems.size() != kSymptoms ||
            screen->m_ltPickerCountryItems.size() != kCountries)
            a_state.SkipWithError("the questionnaire was not built");
        a_state.PauseTiming();
        Navigation::current()->PopView(view);
        w.de.StepPasses(2);
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_PushViewInputTempQV)->UseManualTime()->Unit(benchmark::kMillisecond);
