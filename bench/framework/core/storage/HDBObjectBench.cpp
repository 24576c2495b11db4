/*
 * Measures how long 10,000 rows take to get into an SQLite table by three roads: HDBObject's
 * multi-row insert called directly, the same insert through its awaitable form, and bare prepared
 * inserts as the lower bound. Each iteration starts from new temporary folders, so no run inherits
 * rows from the one before. Creating and deleting those folders happens with the timer paused. The
 * HDBObject benchmarks prepare their batches before the loop, and all three report rows per second
 * from the same total, which makes the results comparable.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Task.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

constexpr int kTotalRows = 10'000;
// DataNo is assigned by SQLite, so the inserts supply just the other four columns.
constexpr const char* kSchema =
    "CREATE TABLE DataList (DataNo INTEGER PRIMARY KEY AUTOINCREMENT, Category TEXT, Value TEXT, SortOrder "
    "TEXT,"
    " RegDt TEXT);";

// Row 27 gets the temperature 38.7 and a memo ending in 27. The double quotes and Korean text give
// the insert realistic content to carry.
std::string RowValue(int a_nRow) {
    return "{\"baby_id\":\"1042\",\"temp\":\"38." + std::to_string(a_nRow % 10) +
           "\",\"memo\":\"해열제 복용 " + std::to_string(a_nRow) + "\"}";
}

// A data folder with the template installed from a fresh assets folder.
struct Folders {
    test::TempDir assets;
    test::TempDir data;
    // Writes an empty database with the schema into the assets folder. It is closed here, before
    // db.Init() is given its name as the template.
    Folders() {
        sqlite3* db = nullptr;
        sqlite3_open((assets / "bench.bytes").c_str(), &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    // Filled by position: the data folder goes first, the reverse of the order in which the
    // members are declared.
    SqliteFolders folders() const { return {data.Path(), assets.Path()}; }
};

// The rows of one call, as list rows go in (escaped texts, registration time).
std::vector<HKeyValueDataNode::Ptr> Batches(int a_nRowsPerCall) {
    std::vector<HKeyValueDataNode::Ptr> batches;
    for (int first = 0; first < kTotalRows; first += a_nRowsPerCall) {
        HKeyValueData rows;
        // The second condition cuts the last batch short when the batch size does not divide the
        // total; 100 and 500 divide it evenly, into 100 and 20 batches.
        for (int i = first; i < first + a_nRowsPerCall && i < kTotalRows; ++i) {
            // Keys restart at "0" in each batch, while RowValue(i) takes the overall index, so the
            // values differ from batch to batch.
            auto& row = rows[std::to_string(i - first)];
            row.SetChild("Category", "REPORT_STATISTICS");
            row.SetChild("Value", RowValue(i));
            row.SetChild("SortOrder", "5000");
            row.SetChild("RegDt", "2024-03-01 09:30:05");
        }
        batches.push_back(rows.ToKeyValueDataNode());
    }
    return batches;
}

// 10,000 rows through the multi-row insert, a_nRowsPerCall rows per statement; each statement opens and
// closes the file and commits on its own.
void BM_InsertMultiRowsQuery(benchmark::State& state) {
    const auto batches = Batches(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Folder setup and Init() stay out of the measurement; the timer covers the insert calls.
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        HDBObject db;
        db.Init("user.bytes", "bench.bytes", folders->folders());
        state.ResumeTiming();
        for (const auto& batch : batches) {
            if (!db.InsertMultiRowsQuery(*batch, "DataList")) state.SkipWithError("insert failed");
        }
        state.PauseTiming();
        folders.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTotalRows);
}
// Wall-clock time is used because much of the cost is file work, which CPU time would not fully
// show.
BENCHMARK(BM_InsertMultiRowsQuery)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the worker form. Sequential: each call awaited before the next. In flight: every call
// started at once, the database's lock serialising them on the four workers.
void BM_InsertMultiRowsQueryAsync(benchmark::State& state) {
    const bool inFlight = state.range(0) != 0;
    const auto batches = Batches(100);
    // Outlives the iterations, so starting the dispatcher is not part of the timing.
    test::DispatcherEngine de(60);
    for (auto _ : state) {
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        HDBObject db;
        db.Init("user.bytes", "bench.bytes", folders->folders());
        state.ResumeTiming();
        int done = 0;
        bool failed = false;
        // Captures done and failed by reference, so every call started in an iteration has to
        // report back before that iteration ends.
        auto record = std::function<void(bool)>([&](bool a_bOk) {
            failed |= !a_bOk;
            ++done;
        });
        if (inFlight) {
            for (const auto& batch : batches)
                engine::Spawn(db.InsertMultiRowsQueryAsync(batch, "DataList"), record);
            de.StepUntil([&] { return done == static_cast<int>(batches.size()); });
        } else {
            for (const auto& batch : batches) {
                // Read before the call starts: if it finished within Spawn, a later reading would
                // already include it and the wait would be for a completion that never comes.
                const int before = done;
                engine::Spawn(db.InsertMultiRowsQueryAsync(batch, "DataList"), record);
                de.StepUntil([&] { return done > before; });
            }
        }
        // Checks the count as well as the flag, since a call that never reported would leave
        // failed unset.
        if (failed || done != static_cast<int>(batches.size())) state.SkipWithError("insert failed");
        state.PauseTiming();
        folders.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTotalRows);
}
BENCHMARK(BM_InsertMultiRowsQueryAsync)
    ->ArgName("inFlight")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor: one connection, one prepared insert bound 10,000 times inside one transaction, texts as they
// are.
void BM_RawPreparedInsertsInOneTransaction(benchmark::State& state) {
    // Built ahead of the loop, which keeps string formatting out of the timing and the texts alive
    // for the SQLITE_STATIC bindings below.
    std::vector<std::string> values;
    for (int i = 0; i < kTotalRows; ++i) values.push_back(RowValue(i));
    for (auto _ : state) {
        state.PauseTiming();
        auto folders = std::make_unique<Folders>();
        const std::string file = (folders->data / "raw.bytes").string();
        state.ResumeTiming();
        sqlite3* db = nullptr;
        // Opening the file and creating the table are timed here, unlike the template setup in the
        // other two benchmarks.
        sqlite3_open(file.c_str(), &db);
        sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
        // Without an explicit transaction SQLite would commit after each of the 10,000 inserts.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "insert into DataList(Category, Value, SortOrder, RegDt) values (?, ?, ?, ?)",
                           -1, &stmt, nullptr);
        for (const auto& value : values) {
            sqlite3_bind_text(stmt, 1, "REPORT_STATISTICS", -1, SQLITE_STATIC);
            // SQLITE_STATIC makes SQLite use the caller's buffer without copying it, so the string
            // must stay unchanged until the step is done.
            sqlite3_bind_text(stmt, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
            sqlite3_bind_text(stmt, 3, "5000", -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 4, "2024-03-01 09:30:05", -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE) state.SkipWithError("raw insert failed");
            // A stepped statement must be reset before new values can be bound to it.
            sqlite3_reset(stmt);
        }
        // The statement has to be finalized before sqlite3_close, which otherwise refuses with
        // SQLITE_BUSY and leaves the connection open.
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        state.PauseTiming();
        folders.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTotalRows);
}
BENCHMARK(BM_RawPreparedInsertsInOneTransaction)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
