#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/AppServer.h"

namespace vesko::test {

// The server side of the pharmacy query "GetPharmacyMapWithPos_V2" over fixture rows (member texts by name):
// sorted by "distance" from the request's position or by "dutyName", 50 a page; page -1 answers every row
// within "distance" kilometres. A failure count makes the next requests answer rc 0. Register it with
// Install; the AppServer journals each request.
class PharmacyFake {
public:
    using Row = AppServer::Row;
    static constexpr int kPageRows = 50;
    static constexpr const char* kFunction = "GetPharmacyMapWithPos_V2";

    void SetRows(std::vector<Row> a_rows);
    void FailNext(int a_n) { m_nFailures = a_n; }
    void Install(AppServer& a_server);
    ScriptedReply Serve(const ApiCall& a_call);

    // n rows "P0000" .. named "약국 0000" .., 100 m apart north of the default position, open 0900-1800 on
    // weekdays.
    static std::vector<Row> NumberedRows(int a_n);

private:
    std::mutex m_lock;
    std::vector<Row> m_rows;
    std::atomic<int> m_nFailures{0};
};

}  // namespace vesko::test
