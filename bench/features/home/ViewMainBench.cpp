#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/home/MainServerData.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/Sprites.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

// Child 7 with 20,000 records of the four kinds every 10 minutes back from now (readings of 38.1 at the
// armpit, so the open episode stays open), an open episode and two doses today.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(
            R"({"_id":"7","name":"a","birthday":"2024-03-01 00:00:00","weight":"12.5",)"
            R"("sensing_gaps":"3","is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const int type = i == 0 ? 7 : 1 + i % 4;
        const DateTime at = kNow.AddMinutes(-10.0 * (i + 1));
        auto& row = rows[std::to_string(i + 1)];
        const std::string date = HString::ToDateTimeToA(at);
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", date);
        row.SetChild("data_1",
                     type == 2 ? "0" : (type == 7 ? HString::ToDateTimeToA(kNow.AddDays(-2)) : "38.1"));
        row.SetChild("data_2", type == 2 ? "2.5" : (type == 7 ? "" : "C"));
        row.SetChild("data_3", "1");
        row.SetChild("data_4", type == 2 ? std::to_string(1 + i % 3) : "1");
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", date);
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

// The model with the filled diary, the data sets loaded and the packaged main screen open.
struct World {
    test::DispatcherEngine de;
    ViewMain* main = nullptr;
    bool ok = false;
    World() {
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        // The start sequence's prompts would cover the screen.
        for (const char* key : {"SKIP_BEFORE_USING_NORVELANTH", "SKIP_INTRO", "TUTORIAL_01_SKIP"})
            DataManager::SetBool(key, true);
        Config::Init();
        AppData::ResetForTests();
        DataSyncManager::ResetForTests();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        ok = Fill(*model.dbFever);
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        auto loaded = std::make_shared<bool>(false);
        engine::Spawn(model.InitJsonData(), [loaded] { *loaded = true; });
        ok = de.StepUntil([loaded] { return *loaded; }) && ok;
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        if (Navigation* nav = Navigation::current()) nav->PushView("ViewMain");
        ok = ok && de.StepUntil([this] {
            main = ViewMain::current();
            return main && main->isInit() && main->feverRefreshes() > 0 && main->reducerRefreshes() > 0;
        });
    }
    ~World() {
        de.StepUntil([] { return ViewMain::SyncsRunning() == 0; });
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        DataSyncManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }
};

}  // namespace

// UpdateView's own main-thread work on the 20,000-record diary: the header, both refresh parts up to their
// first wait (the fever part's episode and newest-reading queries, the reducer part whole), the buttons and
// the badge. Target: under 4 ms.
static void BM_MainUpdateViewStep(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        const int fever = w.main->feverRefreshes();
        const int reducer = w.main->reducerRefreshes();
        w.main->UpdateView();
        a_state.PauseTiming();
        if (!w.de.StepUntil([&] {
                return w.main->feverRefreshes() > fever && w.main->reducerRefreshes() > reducer &&
                       w.main->refreshesRunning() == 0;
            }))
            a_state.SkipWithError("no refresh");
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_MainUpdateViewStep)->Unit(benchmark::kMillisecond);

// From UpdateView until both gauges are set, frames stepped as they come (the episode save waits for a
// worker).
static void BM_MainUpdateViewUntilGauges(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        const int fever = w.main->feverRefreshes();
        const int reducer = w.main->reducerRefreshes();
        w.main->UpdateView();
        if (!w.de.StepUntil(
                [&] { return w.main->reducerRefreshes() > reducer && w.main->feverRefreshes() > fever; }))
            a_state.SkipWithError("no refresh");
    }
}
BENCHMARK(BM_MainUpdateViewUntilGauges)->Unit(benchmark::kMillisecond);

// The Korean locale, the banners' app values and a data set with the notice and 200 location entries.
static bool SetUpBanners(World& w) {
    engine::InstallPackagedSpriteLoader(w.de.te().engine());
    Locale::SetForTests("kr");
    AppData& model = AppData::current();
    model.appValue.SetChild("MAIN_NOTICE_TOP_YN_V2", "Y");
    model.appValue.SetChild("MAIN_TEXT_TOP_YN_V2", "Y");
    model.appValue.SetChild("MAIN_TEXT_TOP_DATA_V2",
                            R"([{"ID":")" + MainServerData::PlatformPrefix() +
                                R"(DEFAULT","TEXT":"notice","ICON":"1","LINK":"https://a.example/"}])");
    model.appValue.SetChild("MAIN_REVIEW_BANNER_YN", "Y");
    DataManager::SetInt("LAUNCH_COUNT", 9);
    DataManager::SetFloat("LAST_LOCATION_LAT", 37.5f);
    DataManager::SetFloat("LAST_LOCATION_LON", 127.0f);
    const std::string prefix = MainServerData::PlatformPrefix();
    std::string json = R"({"MAIN_NOTICE_TOP":[{"ID":")" + prefix + R"(CNT","CNT":"3"})";
    for (int i = 1; i <= 3; ++i)
        json += R"(,{"ID":")" + prefix + std::to_string(i) +
                R"(","IMG":"resource:Images/[language]/MainNotice/notice_)" + std::to_string(i) +
                R"(","BGC":"E8EEF6","LINK":"view:ViewHealthInfo"})";
    json += R"(],"LOCATION_POPUP_DATA":[)";
    for (int i = 0; i < 200; ++i)
        json += std::string(i ? "," : "") + R"({"ID":"L)" + std::to_string(i) + R"(","LANGUAGE":")" +
                Language::LANGUAGE_PREFIX() + R"(","ACTIVE":"Y","INTERVAL_DAYS":"1","LAT":")" +
                std::to_string(36.0 + i * 0.001) +
                R"(","LNG":"127.0","DISTANCE":"3","MSG":"m","BTN_OK":"ok","LINK":"","PARAMS":""})";
    json += "]}";
    HKeyValueData set;
    if (!set.SetJsonString(json)) return false;
    model.Data.Set("APPDATA", std::move(set));
    w.main->m_bInitProc = true;
    w.main->m_bInitBanner = true;
    return true;
}

// The server-driven parts of UpdateView in the Korean locale: the top notice (three packaged pictures), the
// top text, a location list of 200 entries all evaluated to their distance (none near) and the review
// banner's opening, on top of the refresh above. Target: the main-thread part under 4 ms.
static void BM_MainUpdateViewWithBanners(benchmark::State& a_state) {
    World w;
    if (!w.ok || !SetUpBanners(w)) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        a_state.PauseTiming();
        DataManager::SetString("DATE_CHECK_REVIEW_BANNER", "");
        const int fever = w.main->feverRefreshes();
        const int reducer = w.main->reducerRefreshes();
        a_state.ResumeTiming();
        w.main->UpdateView();
        a_state.PauseTiming();
        if (!w.de.StepUntil([&] {
                return w.main->feverRefreshes() > fever && w.main->reducerRefreshes() > reducer &&
                       w.main->refreshesRunning() == 0;
            }))
            a_state.SkipWithError("no refresh");
        a_state.ResumeTiming();
    }
    Locale::ResetForTests();
}
BENCHMARK(BM_MainUpdateViewWithBanners)->Unit(benchmark::kMillisecond);

// The banners' share of UpdateView alone: the top notice, the top text, the location evaluation and the
// review banner, which opens (and stores its next date) on every pass with 1 and was shown already with 0.
static void BM_MainBannersOnly(benchmark::State& a_state) {
    World w;
    if (!w.ok || !SetUpBanners(w)) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        a_state.PauseTiming();
        if (a_state.range(0) == 1) DataManager::SetString("DATE_CHECK_REVIEW_BANNER", "");
        a_state.ResumeTiming();
        w.main->OnInitTopNotice();
        w.main->UpdateTopText();
        w.main->OnInitLocationPopup();
        w.main->CheckReviewBanner();
    }
    HDicMark* notice = w.main->DicMarks["LayoutMainNotice"];
    if (!notice || !notice->object().activeSelf()) a_state.SkipWithError("the notice was not laid out");
    Locale::ResetForTests();
}
BENCHMARK(BM_MainBannersOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
