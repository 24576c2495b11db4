#include <benchmark/benchmark.h>

#include <string>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/hospital/HospitalContact.h"
#include "features/maps/hospital/HospitalHours.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "framework/core/data/HParams.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "tests/support/AppServer.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TestEngine.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

// A row with every department, eight days of hours, a long remark with further numbers and no photos.
HKeyValueDataNode::Ptr BigRow() {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    row->SetChild("hpid", "H1");
    row->SetChild("dutyName", "서울 종합병원");
    row->SetChild("dutyAddr", "서울특별시 중구 세종대로 110");
    row->SetChild("dutyTel1", "02-123-4567~8");
    row->SetChild("wgs84Lat", "37.5");
    row->SetChild("wgs84Lon", "127.0");
    row->SetChild("flagTel", "3");
    row->SetChild("flagDep", "Y");
    row->SetChild("flagReport", "Y");
    for (const hospital::Department& dept : hospital::kDepartments)
        row->SetChild(std::string("flag") + dept.code, "Y");
    for (int day = 1; day <= 8; ++day) {
        row->SetChild("dutyTime" + std::to_string(day) + "s", "0900");
        row->SetChild("dutyTime" + std::to_string(day) + "c", "1830");
    }
    std::string memo;
    for (int i = 0; i < 40; ++i) memo += "평일 야간 진료와 주말 예약 진료를 운영합니다. ";
    memo += "<tel>02-123-4567,031-765-4321,010-1111-2222</tel>";
    row->SetChild("memo", memo);
    return row;
}

// The detail's texts of the big row, without a screen.
void BM_DetailTexts(benchmark::State& state) {
    HKeyValueDataNode::Ptr row = BigRow();
    for (auto _ : state) {
        size_t length = hospital::ReadContact(*row).phoneText.size();
        length += hospital::DepartmentNames(*row).size();
        length += hospital::HoursText(*row, &hospital::ClockHours).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_DetailTexts)->Unit(benchmark::kMicrosecond);

// OnInitView of the open detail on the packaged template (target: under 1 ms without photos).
void BM_DetailSetUp(benchmark::State& state) {
    DataManager::ResetForTests();
    Config::Init();
    Language::ResetForTests();
    Locale::ResetForTests();
    AppData::ResetForTests();
    {
        test::NetworkWorld world;
        world.fake().ints["LANGUAGE_TYPE"] = 0;
        test::AppServer server(world.server);
        test::ScopedAppServerConfig config(server);
        AppData::current().dbFever->Init(
            77, {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        test::UiDriver ui(world.engine.te());
        ui.SetScreenSize(1080, 1920);
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        world.engine.StepFrame();
        HParams params;
        params.SetObject("DataItem", BigRow());
        nav->PushView("ViewHospitalInfo", std::move(params));
        world.engine.StepFrame();
        world.engine.StepFrame();
        ViewHospitalInfo* detail = ViewHospitalInfo::current();
        if (!detail) {
            state.SkipWithError("the screen did not open");
        } else {
            for (auto _ : state) {
                detail->OnInitView();
                benchmark::DoNotOptimize(detail->m_strTelNumCur);
            }
        }
    }
    AppData::ResetForTests();
}
BENCHMARK(BM_DetailSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
