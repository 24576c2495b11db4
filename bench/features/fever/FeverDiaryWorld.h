/*
 * Prepares a repeatable fever diary for benchmarks: a fixed clock, one selected child with a large
 * history, and the navigation stack to open screens on. Constructing the world resets the shared
 * managers, fills the database and only then refreshes the child cache and selects the child. A
 * caller has to check ok before measuring, since construction carries on after a failed fill. The
 * managers and the clock are process-wide, so two worlds must not be alive at once; the destructor
 * puts them back for the next one.
 */
#pragma once

#include <chrono>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/DiagnosisManager.h"
#include "features/fever/FeverManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

namespace vesko::bench {

constexpr int kRecords = 20000;
// Every record date counts back from this moment: the newest is 11:50 the same day, the oldest
// 2026-08-01 14:40, almost 139 days earlier.
const DateTime kNow(2026, 12, 18, 12, 0, 0);
using Clock = std::chrono::steady_clock;

// Keeps the fraction, so 1,500 microseconds give 1.5.
inline double Ms(Clock::duration a_d) { return std::chrono::duration<double, std::milli>(a_d).count(); }

// Child 7 with 20,000 records, one every 10 minutes back from now: readings, reducer doses, results and
// notes in turn, and an open episode.
inline bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01 00:00:00","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    const int kinds[] = {1, 2, 3, 4};
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const std::string date = HString::ToDateTimeToA(kNow.AddMinutes(-10.0 * (i + 1)));
        // The newest record alone is type 7, in place of the reading its turn would give; i = 1,
        // 2, 3 and 4 then give types 2, 3, 4 and 1.
        const int type = i == 0 ? 7 : kinds[i % 4];
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", date);
        // Each row gets the same six columns whatever its type, because a multi-row insert takes
        // its columns from the first row. Batches start on different types: row 0 is type 7, row
        // 97 type 2.
        for (const char* column : {"data_1", "data_2", "data_3", "data_4", "data_5", "data_6"})
            row.SetChild(column, "");
        switch (type) {
            case 1:
                row.SetChild("data_1", i % 12 == 1 ? "39.6" : "38.4");
                row.SetChild("data_2", "C");
                row.SetChild("data_4", "0");
                break;
            case 2:
                row.SetChild("data_1", "0");
                row.SetChild("data_2", "2.5");
                row.SetChild("data_3", "1");
                // Doses fall on i = 1, 5, 9, which gives 2, 3, 1 and so covers all three values.
                row.SetChild("data_4", std::to_string(1 + i % 3));
                break;
            case 4:
                row.SetChild("data_1", i % 8 == 0 ? "3" : "4");
                break;
            case 7:
                row.SetChild("data_1", date);
                break;
            default:
                row.SetChild("data_1", "15_2_1_1_1_0_2_1_1");
                break;
        }
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", date);
        // 206 batches of 97 rows leave 18 over, which the second condition writes.
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

// The model on the engine with the filled diary and the packaged view stack.
struct World {
    test::DispatcherEngine de;
    bool ok = false;
    World() {
        // The clock is fixed before the model is created, so whatever reads the time during setup
        // sees the same moment as the records.
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        AppData::ResetForTests();
        DiagnosisManager::ResetForTests();
        FeverManager::ResetForTests();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        ok = Fill(*model.dbFever);
        // Has to follow the fill, which writes the child straight to the database; the selection
        // by id comes after the refresh.
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepPasses(2);
    }
    ~World() {
        // Workers finish first, so none is still using the model when it is reset. The navigation
        // object goes next, with one frame stepped before the managers are reset.
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        FeverManager::ResetForTests();
        DiagnosisManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }
};

}  // namespace vesko::bench
