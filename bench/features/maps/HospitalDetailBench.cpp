/*
 * Measures the hospital detail on one deliberately heavy row: first the text functions alone, then
 * the open screen's OnInitView. BigRow supplies both, so the difference between the two results
 * shows roughly what the view adds to the text work.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "bench/features/maps/MapsBenchWorld.h"
#include "features/maps/hospital/HospitalContact.h"
#include "features/maps/hospital/HospitalHours.h"
#include "features/maps/hospital/HospitalRow.h"
#include "features/maps/hospital/ViewHospitalInfo.h"
#include "framework/core/data/HParams.h"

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
    // The keys are built from the department table itself, so a department added there also makes
    // this row heavier.
    for (const hospital::Department& dept : hospital::kDepartments)
        row->SetChild(std::string("flag") + dept.code, "Y");
    // Fills dutyTime1s and dutyTime1c through dutyTime8s and dutyTime8c, all open from 0900 to
    // 1830.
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
        // The lengths are summed and handed to DoNotOptimize so that the compiler cannot drop the
        // three texts as unused.
        size_t length = hospital::ReadContact(*row).phoneText.size();
        length += hospital::DepartmentNames(*row).size();
        length += hospital::HoursText(*row, &hospital::ClockHours).size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_DetailTexts)->Unit(benchmark::kMicrosecond);

// OnInitView of the open detail on the packaged template (target: under 1 ms without photos).
void BM_DetailSetUp(benchmark::State& state) {
    bench::MapsBenchWorld run;
    run.InitDiary();
    Navigation* nav = run.ShowNavigation(bench::Drawing::Off);
    HParams params;
    // The row travels to the view as the "DataItem" parameter, which must be set before the params
    // are moved into PushView.
    params.SetObject("DataItem", BigRow());
    nav->PushView("ViewHospitalInfo", std::move(params));
    run.world.engine.StepFrame();
    run.world.engine.StepFrame();
    ViewHospitalInfo* detail = ViewHospitalInfo::current();
    if (!detail) {
        state.SkipWithError("the screen did not open");
        return;
    }
    // The same open view is initialised over and over, so each pass starts from what the previous
    // one left behind. The figure is the cost of a repeated set-up; building the template and the
    // first opening lie outside it.
    for (auto _ : state) {
        detail->OnInitView();
        benchmark::DoNotOptimize(detail->m_strTelNumCur);
    }
}
BENCHMARK(BM_DetailSetUp)->Unit(benchmark::kMicrosecond);

}  // namespace
