// The clinic viewer's reads over a clinic database of 5,000 share rows for three clinics: the patients
// list's first page and a search, as the viewer's worker runs them (the statement, the confirmation on
// decoded values, the share_data fields). Target: under 30 ms each.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/clinic/DBFeverH.h"
#include "features/clinic/ShareRows.h"
#include "framework/core/data/HKeyValueData.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRows = 5000;
// H0001 fills a whole cell in the first entry and is one part of a comma-separated cell in the
// second. Rows take the entries in turn, so 3,334 of the 5,000 carry it, in either form.
const char* const kClinics[] = {"H0001", "H0002,H0001", "H0003"};

// The folder is declared before the database because members are destroyed in reverse order: the
// database goes first, while the directory it was opened in still exists.
struct ShareTable {
    test::TempDir folder;
    DBFeverH db;

    ShareTable() {
        db.Init("H0001", {folder.Path(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        // Fifty inserts of 100 rows. The inner loop runs to from + 100 without looking at kRows,
        // so kRows has to stay a multiple of 100.
        for (int from = 0; from < kRows; from += 100) {
            HKeyValueDataNode::Ptr batch = HKeyValueDataNode::Create();
            for (int i = from; i < from + 100; ++i) {
                HKeyValueDataNode::Ptr row = batch->GetChild(std::to_string(i + 1));
                char stamp[32];
                // The day stays within 1 to 28, so it is valid in every month. Row 4999 gets
                // 2026-08-16 07:19:00; dates therefore do not follow the insertion order.
                std::snprintf(stamp, sizeof stamp, "2026-%02d-%02d %02d:%02d:00", 1 + i % 12, 1 + i % 28,
                              i % 24, i % 60);
                row->SetChild("_id", std::to_string(i + 1));
                row->SetChild("hpids", kClinics[i % 3]);
                row->SetChild("baby_id", std::to_string(100 + i % 700));
                // Ids repeat every 700 rows and 700 is a multiple of 50, so rows sharing a baby_id
                // also share the name: rows 50 and 750 are both id 150 with the Hangul one.
                row->SetChild("baby_name", i % 50 == 0 ? "김지우" : "Child, " + std::to_string(i % 700));
                row->SetChild("baby_birthday", "20" + std::to_string(10 + i % 15) + "-03-04");
                row->SetChild("data_id", std::to_string(9000 + i));
                row->SetChild("update_date", stamp);
                row->SetChild(
                    "share_data",
                    R"({"baby_photo_url":"","start_date":"2026-01-01","end_date":"2026-01-03",)"
                    R"("report_title":"Cold","json_data_url":"http://127.0.0.1/Files/Exported/x.dat"})");
            }
            db.InsertMultiRowsQuery(*batch, DBFeverH::SHARE_TABLE, true, true);
        }
    }

    // One page as the worker reads it.
    int Page(const std::string& a_strSearch) {
        const ShareRows::Query query = ShareRows::Patients("H0001", a_strSearch);
        int confirmed = 0;
        const int chunk = a_strSearch.empty() ? ShareRows::kPageSize : ShareRows::kSearchChunk;
        // Reads chunk after chunk until a page of rows is confirmed or the table runs out, so a
        // chunk rejected whole does not end the search.
        for (int offset = 0; confirmed < ShareRows::kPageSize;) {
            HKeyValueData rows =
                db.GetHospitalShareItems(query.condition, query.values, ShareRows::Order(offset, chunk));
            for (int i = 0; i < rows.Count() && confirmed < ShareRows::kPageSize; ++i) {
                HKeyValueDataNode::Ptr row = rows[i];
                if (!ShareRows::Matches(*row, a_strSearch)) continue;
                ShareRows::CopyShareData(*row);
                ++confirmed;
            }
            // Advances by the rows read, not the rows confirmed; otherwise rejected rows would be
            // fetched again. A chunk shorter than asked for, an empty one included, is the last.
            offset += rows.Count();
            if (rows.Count() < chunk) break;
        }
        return confirmed;
    }
};

// Built on the first call and shared by both benchmarks, which call it ahead of their timed loops
// so that the filling is not measured.
ShareTable& Table() {
    static ShareTable s_table;
    return s_table;
}

void BM_PatientsFirstPage(benchmark::State& a_state) {
    ShareTable& table = Table();
    for (auto _ : a_state) benchmark::DoNotOptimize(table.Page(""));
}
BENCHMARK(BM_PatientsFirstPage)->Unit(benchmark::kMillisecond);

void BM_PatientsSearch(benchmark::State& a_state) {
    ShareTable& table = Table();
    for (auto _ : a_state) benchmark::DoNotOptimize(table.Page(a_state.range(0) ? "2C" : "지우"));
}
// 0: a Hangul name; 1: a text every stored "," over-selects, confirmed away in C++.
BENCHMARK(BM_PatientsSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
