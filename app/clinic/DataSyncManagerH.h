#pragma once

#include <memory>

#include "platform/engine/Task.h"

namespace vesko {

class AppDataH;
class DataSyncView;

// Brings the signed-in clinic's share rows up to date: asks the server for the rows changed since the
// newest one downloaded ("LATEST_DATA_DATE_" + the clinic id in the clinic database), writes them 100 to a
// statement behind the loading popup, and moves the mark only once every row is written. One per process,
// bound to the clinic model current at its creation. Main thread only; the report viewer never runs two at
// once.
class DataSyncManagerH {
public:
    static constexpr int kRowsPerStatement = 100;
    static constexpr const char* kMarkPrefix = "LATEST_DATA_DATE_";

    static DataSyncManagerH& current();

    // Takes the clinic model again.
    void OnInit();
    // True when the table is up to date (nothing new included); false when not signed in, on a refusal or an
    // unreadable reply, or when a batch could not be written (earlier batches stay, the mark does not move).
    // A row that is no object, has no positive integer _id or no readable update_date is dropped and logged,
    // and the others are written.
    engine::Task<bool> GetHospitalShareAsync();

    // The view the download shows through; none puts the view stack's back.
    void SetView(std::shared_ptr<DataSyncView> a_view);

    DataSyncManagerH(const DataSyncManagerH&) = delete;
    DataSyncManagerH& operator=(const DataSyncManagerH&) = delete;

    // Forgets the instance; the next current() builds one on the model then current.
    static void ResetForTests();

private:
    DataSyncManagerH();
    DataSyncView& View();

    AppDataH* m_appData = nullptr;
    std::shared_ptr<DataSyncView> m_view;
};

}  // namespace vesko
