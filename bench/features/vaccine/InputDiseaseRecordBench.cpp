#include <benchmark/benchmark.h>

#include <string>

#include "features/vaccine/InputDiseaseRecord.h"

using namespace vesko;
using namespace vesko::input_disease;

namespace {

// A record as full as it gets: every page-1 detail, and all twenty items on with long code lists.
std::pair<std::string, std::string> FullRecord() {
    Page1 p1;
    p1.answers = {1, 1, 1, 1, 1, 1, 1};
    p1.answer5Sub = 1;
    p1.text2 = std::string(60, 'a');
    p1.text5Sub = std::string(60, 'b');
    p1.text6 = std::string(60, 'c');
    p1.text7 = std::string(60, 'd');
    p1.date3 = DateTime(2021, 6, 10, 8, 30, 0);
    p1.date5 = DateTime(2021, 5, 1, 21, 5, 0);
    p1.occupation = "999|" + std::string(40, 'e');
    Page2 p2;
    for (int n = 1; n <= kItemCount; ++n) {
        p2[n].on = true;
        if (KindOf(n) == ItemKind::DiseaseList) {
            std::vector<CodeEntry> codes;
            for (int i = 1; i <= 9; ++i) codes.push_back({std::to_string(100 + i), ""});
            codes.push_back({"999", std::string(40, 'f')});
            p2[n].extra = JoinCodeList(codes);
        } else if (KindOf(n) != ItemKind::Plain) {
            p2[n].extra = std::string(40, 'g');
        }
    }
    return {BuildData1(p1), BuildData2(p2)};
}

// One reopening and one save of a full record: both texts parsed and built again.
void BM_InputDiseaseRecordParseAndBuild(benchmark::State& a_state) {
    const auto [data1, data2] = FullRecord();
    for (auto _ : a_state) {
        const Page1 p1 = ParseData1(data1);
        const Page2 p2 = ParseData2(data2);
        std::string out1 = BuildData1(p1);
        std::string out2 = BuildData2(p2);
        benchmark::DoNotOptimize(out1);
        benchmark::DoNotOptimize(out2);
    }
    a_state.counters["bytes"] = static_cast<double>(data1.size() + data2.size());
}
BENCHMARK(BM_InputDiseaseRecordParseAndBuild)->Iterations(10000);

}  // namespace
